// Sixteen doors at once in one directory, as sixteen BBS nodes, each with its own caller playing
// a game and quitting: every door ends with 0, and afterwards every game file parses whole (it
// reads back to exactly the bytes on disk) and holds only entries of these sessions. Whoever
// wrote last decides a file; no file is ever torn or mixed from two writers.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <set>

#include "game/game_file_format.h"
#include "tests/reliability/scripted_caller.h"

namespace {

// Doors at once: TAMBLE_NODES, default 16.
int node_count() {
    const char* text = std::getenv("TAMBLE_NODES");
    const int nodes = text != nullptr ? std::atoi(text) : 0;
    return nodes > 0 ? nodes : 16;
}

std::string caller_first_name(int node) {
    return "NODE" + std::string(1, static_cast<char>('A' + node - 1));
}

// Starts the nodes at once, each caller playing a game and quitting, and checks that every door
// ends with 0 and that the files are whole and hold only these sessions' entries.
void play_nodes(const DoorDirectory& dir) {
    std::set<std::string> names = {" ", "No One"};
    std::vector<std::unique_ptr<DoorProcess>> doors;
    std::vector<std::unique_ptr<ScriptedCaller>> callers;
    for (int node = 1; node <= node_count(); ++node) {
        const std::string drop_dir = "NODE" + std::to_string(node);
        mkdir(dir.file(drop_dir).c_str(), 0755);
        dir.write(drop_dir + "/DOOR.SYS", door_sys(caller_first_name(node) + " CALLER"));
        names.insert("Node" + std::string(1, static_cast<char>('a' + node - 1)) + " Caller");
        DoorOptions options;
        options.args = {"/N" + std::to_string(node), "/P" + drop_dir};
        doors.push_back(std::make_unique<DoorProcess>(dir, options));
        callers.push_back(std::make_unique<ScriptedCaller>(*doors.back(), PlayPlan{.games = 1}));
    }
    // All callers play at once: each step answers whichever door is waiting.
    std::vector<bool> done(doors.size(), false);
    for (std::size_t finished = 0; finished < doors.size();) {
        for (std::size_t i = 0; i < doors.size(); ++i) {
            if (done[i]) continue;
            const Wait wait = callers[i]->next(20ms);
            if (wait != Wait::ended) {
                callers[i]->answer(wait);
            } else if (!doors[i]->running()) {
                done[i] = true;
                ++finished;
            }
        }
    }
    for (std::size_t i = 0; i < doors.size(); ++i)
        EXPECT_EQ(doors[i]->wait_exit(), 0) << "node " << i + 1;

    PlayerList players;
    const std::string player_file = dir.read("TAMBLE.USR");
    ASSERT_EQ(parse_players(player_file, players), 0);
    EXPECT_EQ(format_players(players), player_file);
    int callers_in_file = 0;
    for (std::size_t i = 1; i <= 300; ++i) {
        EXPECT_TRUE(names.contains(players[i].name)) << players[i].name;
        callers_in_file += players[i].name != " ";
    }
    EXPECT_GE(callers_in_file, 1);

    TopTenList top_ten;
    const std::string top_ten_file = dir.read("TOP10.DAT");
    ASSERT_EQ(parse_top_ten(top_ten_file, top_ten), 0);
    EXPECT_EQ(format_top_ten(top_ten), top_ten_file);
    for (std::size_t i = 1; i <= 10; ++i)
        EXPECT_TRUE(names.contains(top_ten[i].name)) << top_ten[i].name;
    EXPECT_TRUE(names.contains(top_ten[1].name) && top_ten[1].name != "No One");

    WinnerList winners;
    const std::string winner_file = dir.read("TAMBLE.WIN");
    ASSERT_EQ(parse_winners(winner_file, winners), 0);
    EXPECT_EQ(format_winners(winners), winner_file);
    EXPECT_EQ(dir.read("TAMBLE.TIM"), "3\r\n");
    for (const std::string& name : dir.entries())
        EXPECT_FALSE(name.starts_with(".tamble-")) << "a temporary file was left behind";
}

TEST(ManyNodes, SixteenDoorsInOneDirectoryLeaveEveryFileWhole) {
    DoorDirectory dir;
    dir.remote_setup();
    dir.write("TAMBLE.CFG", settings_file(500, 30));
    dir.write("TAMBLE.TIM", "3\r\n");
    dir.write("TAMBLE.USR", format_players(default_players()));
    dir.write("TOP10.DAT", format_top_ten(default_top_ten()));
    dir.write("TAMBLE.WIN", format_winners(default_winners(" N/A")));
    play_nodes(dir);
}

// Regression: nodes starting together in a new month each ran the monthly reset, which deleted
// the score files; a node that had just created one, or was about to delete one another node had
// deleted a moment before, ended with "file not found" (2).
TEST(ManyNodes, SixteenDoorsStartingTogetherInANewMonthAllPlay) {
    DoorDirectory dir;
    dir.remote_setup();
    dir.write("TAMBLE.CFG", settings_file(500, 30));
    dir.write("TAMBLE.TIM", "2\r\n");
    dir.write("TAMBLE.USR", format_players(default_players()));
    dir.write("TOP10.DAT", format_top_ten(default_top_ten()));
    play_nodes(dir);
}

}  // namespace
