// The door killed (SIGKILL) at random moments of sessions that write every game file (a new
// month's reset at start-up, the top ten and the player file at the end), many times: each game
// file on disk afterwards parses and reads back to exactly its bytes, and the next caller plays
// as usual.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <random>

#include "game/game_file_format.h"
#include "tests/reliability/scripted_caller.h"

namespace {

int kill_rounds() {
    const char* text = std::getenv("TAMBLE_KILL_ROUNDS");
    const int rounds = text != nullptr ? std::atoi(text) : 0;
    return rounds > 0 ? rounds : 40;
}

// Each file there is whole: it parses, and writing what was read gives the same bytes.
void expect_files_whole(const DoorDirectory& dir) {
    if (dir.exists("TAMBLE.USR")) {
        PlayerList list;
        const std::string text = dir.read("TAMBLE.USR");
        ASSERT_EQ(parse_players(text, list), 0);
        EXPECT_EQ(format_players(list), text) << "TAMBLE.USR";
    }
    if (dir.exists("TOP10.DAT")) {
        TopTenList list;
        const std::string text = dir.read("TOP10.DAT");
        ASSERT_EQ(parse_top_ten(text, list), 0);
        EXPECT_EQ(format_top_ten(list), text) << "TOP10.DAT";
    }
    if (dir.exists("TAMBLE.WIN")) {
        WinnerList list;
        const std::string text = dir.read("TAMBLE.WIN");
        ASSERT_EQ(parse_winners(text, list), 0);
        EXPECT_EQ(format_winners(list), text) << "TAMBLE.WIN";
    }
    ASSERT_TRUE(dir.exists("TAMBLE.TIM") || !dir.exists("TOP10.DAT"));
    if (dir.exists("TAMBLE.TIM")) {
        const std::string month = dir.read("TAMBLE.TIM");
        EXPECT_TRUE(month == "2\r\n" || month == "3\r\n") << month;
    }
}

// A caller who skips the instructions, quits at once and goes through the score screens.
int quick_session(const DoorDirectory& dir) {
    DoorProcess door(dir, {});
    ScriptedCaller caller(door, {.games = 0});
    caller.play_to_end();
    return door.wait_exit();
}

void last_month(const DoorDirectory& dir) {
    dir.write("TAMBLE.TIM", "2\r\n");
    TopTenList top_ten = default_top_ten();
    top_ten[1] = {"Old Rich", 5000};
    dir.write("TOP10.DAT", format_top_ten(top_ten));
    PlayerList players = default_players();
    players[1] = {"Old Player", 1, 2, 3};
    dir.write("TAMBLE.USR", format_players(players));
}

TEST(KilledDoor, EveryGameFileIsWholeAfterAKillAtAnyMomentAndTheNextCallerPlays) {
    DoorDirectory dir;
    dir.remote_setup();
    dir.write("TAMBLE.CFG", settings_file(500, 30));
    // How long a session takes, so that the kills fall all over it.
    last_month(dir);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(quick_session(dir), 0);
    const auto session = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);

    std::mt19937 random(20261220);
    for (int round = 0; round < kill_rounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (round % 2 == 0) last_month(dir);  // every other round, a month's reset again
        if (round % 5 == 0) std::remove(dir.file("TAMBLE.WIN").c_str());
        {
            DoorProcess door(dir, {});
            ScriptedCaller caller(door, {.games = 0});
            const auto kill_at = std::chrono::steady_clock::now() +
                                 std::chrono::microseconds(
                                     std::uniform_int_distribution<std::chrono::microseconds::rep>(
                                         0, session.count())(random));
            while (std::chrono::steady_clock::now() < kill_at && door.running()) {
                const Wait wait = caller.next(1ms);
                if (wait != Wait::ended) caller.answer(wait);
            }
            door.signal(SIGKILL);
            door.wait_exit();
        }
        expect_files_whole(dir);
        for (const std::string& name : dir.entries())
            if (name.starts_with(".tamble-")) std::remove(dir.file(name).c_str());
    }
    EXPECT_EQ(quick_session(dir), 0);
    expect_files_whole(dir);
}

}  // namespace
