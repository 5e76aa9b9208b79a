// Many doors at once in one directory, as the nodes of one BBS, each with its own caller who
// plays, quits, hangs up or is killed at random moments. Every change of a game file is made
// under the directory's lock on the file as it is then, so afterwards every caller who quit or
// hung up is in the player file with the games played, the top ten is what its rules give for
// the bankrolls the callers last saw, and no file is torn.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <set>

#include "game/game_file_format.h"
#include "platform/dos/record_lock.h"
#include "tests/reliability/child_process.h"
#include "tests/reliability/scripted_caller.h"

namespace {

// Doors at once: TAMBLE_NODES, default 16.
int node_count() {
    const char* text = std::getenv("TAMBLE_NODES");
    const int nodes = text != nullptr ? std::atoi(text) : 0;
    return nodes > 0 ? nodes : 16;
}

enum class Fate { quits, hangs_up, killed };

struct Node {
    std::string first_name;  // as the drop file gives it
    std::string key;         // as the game files hold it
    Fate fate = Fate::quits;
    int prompts_before_fate = 0;
    PlayPlan plan;
    std::unique_ptr<DoorProcess> door;
    std::unique_ptr<ScriptedCaller> caller;
    bool ended = false;
    Fate outcome = Fate::quits;  // what happened in the end
    std::int32_t bankroll = 0;   // the bankroll the caller last saw
    int games = 0;
};

// Callers NODEAA, NODEAB, ...: the game's keys are "Nodeaa Caller" and so on.
Node node_named(int index) {
    const std::string letters = {static_cast<char>('A' + index / 26),
                                 static_cast<char>('A' + index % 26)};
    Node node;
    node.first_name = "NODE" + letters;
    node.key = "Node" +
               std::string{static_cast<char>(letters[0] + 32), static_cast<char>(letters[1] + 32)} +
               " Caller";
    return node;
}

// The caller's own view of the session's end: the games it started and the bankroll it saw.
void note_end(Node& node, Fate outcome) {
    node.outcome = outcome;
    node.games = node.caller->plan().games_started;
    const std::int32_t shown = last_bankroll_shown(node.door->output());
    node.bankroll = shown < 0 ? 500 : shown;  // before any panel: the starting cash
}

// Node `number` of the directory, its drop file in a folder of its own.
DoorOptions node_options(const DoorDirectory& dir, int number, const std::string& caller_name) {
    const std::string drop_dir = "NODE" + std::to_string(number);
    mkdir(dir.file(drop_dir).c_str(), 0755);
    dir.write(drop_dir + "/DOOR.SYS", door_sys(caller_name));
    DoorOptions options;
    options.args = {"/N" + std::to_string(number), "/P" + drop_dir};
    return options;
}

// Starts every node at once and plays them all, each step answering whichever door waits.
void run_nodes(const DoorDirectory& dir, std::vector<Node>& nodes) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        Node& node = nodes[i];
        node.door = std::make_unique<DoorProcess>(
            dir, node_options(dir, static_cast<int>(i + 1), node.first_name + " CALLER"));
        node.caller = std::make_unique<ScriptedCaller>(*node.door, node.plan);
    }
    for (std::size_t finished = 0; finished < nodes.size();) {
        for (Node& node : nodes) {
            if (node.ended) continue;
            const Wait wait = node.outcome == Fate::quits ? node.caller->next(20ms) : Wait::ended;
            // A kill only before the caller quits: a killed node records nothing at all.
            const bool fate_now = node.fate != Fate::quits && node.outcome == Fate::quits &&
                                  wait != Wait::ended &&
                                  !(node.fate == Fate::killed && wait == Wait::any_key) &&
                                  node.prompts_before_fate-- == 0;
            if (fate_now) {
                note_end(node, node.fate);
                if (node.fate == Fate::hangs_up) node.door->hang_up();
                if (node.fate == Fate::killed) node.door->signal(SIGKILL);
            } else if (wait != Wait::ended) {
                node.caller->answer(wait);
            } else if (!node.door->running()) {
                if (node.outcome == Fate::quits) note_end(node, Fate::quits);
                node.ended = true;
                ++finished;
            }
        }
    }
    for (Node& node : nodes)
        EXPECT_EQ(node.door->wait_exit(), node.outcome == Fate::killed ? 128 + SIGKILL : 0)
            << node.key;
}

// Whole: it parses, and what it parses to is written back to exactly its bytes.
template <typename List>
List whole_file(const DoorDirectory& dir, const std::string& name,
                int (*parse)(std::string_view, List&), std::string (*format)(const List&)) {
    List list;
    const std::string text = dir.read(name);
    EXPECT_EQ(parse(text, list), 0) << name;
    EXPECT_EQ(format(list), text) << name << " is torn";
    return list;
}

void expect_every_record(const DoorDirectory& dir, const std::vector<Node>& nodes) {
    std::map<std::string, const Node*> recorded;
    for (const Node& node : nodes)
        if (node.outcome != Fate::killed) recorded[node.key] = &node;

    const PlayerList players = whole_file(dir, "TAMBLE.USR", parse_players, format_players);
    std::map<std::string, int> in_player_file;
    for (std::size_t i = 1; i <= PLAYER_COUNT; ++i) {
        const PlayerRecord& player = players[i];
        if (player.name == " ") continue;
        ++in_player_file[player.name];
        ASSERT_TRUE(recorded.contains(player.name)) << player.name << " was never recorded";
        EXPECT_EQ(player.plays, recorded[player.name]->games) << player.name;
        EXPECT_EQ(player.weekday, 6) << player.name;  // 7 March 2026, a Saturday
        EXPECT_EQ(player.day, 7) << player.name;
    }
    for (const auto& [key, node] : recorded)
        EXPECT_EQ(in_player_file[key], 1) << key << " is missing from the player file";

    // Which caller holds a tie at the tenth place depends on who committed first, which no
    // caller sees; everything else follows from the rules: the ten largest bankrolls, each entry
    // that caller's own, in descending order.
    const TopTenList top_ten = whole_file(dir, "TOP10.DAT", parse_top_ten, format_top_ten);
    std::vector<std::int32_t> bankrolls(TOP_TEN_COUNT, 0);  // the ten empty places
    for (const auto& [key, node] : recorded)
        bankrolls.push_back(node->bankroll);
    std::sort(bankrolls.rbegin(), bankrolls.rend());
    bankrolls.resize(TOP_TEN_COUNT);
    std::set<std::string> in_top_ten;
    for (std::size_t i = 1; i <= TOP_TEN_COUNT; ++i) {
        const TopTenEntry& entry = top_ten[i];
        EXPECT_EQ(entry.amount, bankrolls[i - 1]) << "entry " << i;
        if (entry.name == "No One" && entry.amount == 0) continue;
        ASSERT_TRUE(recorded.contains(entry.name)) << entry.name;
        EXPECT_EQ(entry.amount, recorded[entry.name]->bankroll) << entry.name;
        EXPECT_TRUE(in_top_ten.insert(entry.name).second) << entry.name << " twice";
    }
    for (const auto& [key, node] : recorded) {
        if (node->bankroll > bankrolls.back()) {
            EXPECT_TRUE(in_top_ten.contains(key)) << key << " is missing from the top ten";
        }
    }

    whole_file(dir, "TAMBLE.WIN", parse_winners, format_winners);
    EXPECT_EQ(dir.read("TAMBLE.TIM"), "3\r\n");
    for (const std::string& name : dir.entries())
        EXPECT_FALSE(name.starts_with(".tamble-")) << "a temporary file was left behind";
}

void month_in_progress(const DoorDirectory& dir) {
    dir.remote_setup();
    dir.write("TAMBLE.CFG", settings_file(500, 30));
    dir.write("TAMBLE.TIM", "3\r\n");
    dir.write("TAMBLE.USR", format_players(default_players()));
    dir.write("TOP10.DAT", format_top_ten(default_top_ten()));
    dir.write("TAMBLE.WIN", format_winners(default_winners(" N/A")));
}

TEST(ManyNodes, CallersWhoQuitHangUpOrAreKilledAtRandomMomentsAreAllRecordedByTheRules) {
    DoorDirectory dir;
    month_in_progress(dir);
    const unsigned seed = 20261220;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::vector<Node> nodes;
    for (int i = 0; i < node_count(); ++i) {
        Node node = node_named(i);
        node.fate = i % 4 == 0 ? Fate::killed : i % 4 == 1 ? Fate::hangs_up : Fate::quits;
        // The second node hangs up at its first menu, whatever the cards: at least one hang-up.
        node.prompts_before_fate = i == 1 ? 1 : std::uniform_int_distribution<int>(0, 30)(random);
        node.plan.games = std::uniform_int_distribution<int>(0, 2)(random);
        node.plan.bet = std::uniform_int_distribution<int>(1, 25)(random);
        nodes.push_back(std::move(node));
    }
    run_nodes(dir, nodes);
    expect_every_record(dir, nodes);
    EXPECT_GE(std::count_if(nodes.begin(), nodes.end(),
                            [](const Node& node) { return node.outcome == Fate::hangs_up; }),
              1);
}

// Regression: nodes starting together in a new month each ran the monthly reset; one starting a
// moment after another had played and quit wiped that caller's record.
TEST(ManyNodes, DoorsStartingTogetherInANewMonthResetOnceAndKeepEveryRecord) {
    DoorDirectory dir;
    month_in_progress(dir);
    dir.write("TAMBLE.TIM", "2\r\n");
    PlayerList players = default_players();
    players[1] = {"Last Month", 6, 7, 3};
    dir.write("TAMBLE.USR", format_players(players));
    TopTenList top_ten = default_top_ten();
    top_ten[1] = {"Last Month", 90000};
    dir.write("TOP10.DAT", format_top_ten(top_ten));
    std::vector<Node> nodes;
    for (int i = 0; i < node_count(); ++i) {
        nodes.push_back(node_named(i));
        nodes.back().plan.games = i % 2;
    }
    run_nodes(dir, nodes);
    expect_every_record(dir, nodes);
}

// The finding: Alice and Bob in the door at the same time; when both had quit, only the one who
// quit last was in TOP10.DAT and TAMBLE.USR.
TEST(ManyNodes, TwoOverlappingSessionsKeepBothRecords) {
    DoorDirectory dir;
    month_in_progress(dir);
    DoorProcess alice(dir, node_options(dir, 2, "ALICE ONE"));
    DoorProcess bob(dir, node_options(dir, 3, "BOB TWO"));
    ScriptedCaller alice_plays(alice, {.games = 1, .bet = 10});
    ScriptedCaller bob_plays(bob, {.games = 0});
    // Both have read the files before either ends.
    ASSERT_TRUE(alice_plays.play_until(Wait::menu));
    ASSERT_TRUE(bob_plays.play_until(Wait::menu));
    alice_plays.play_to_end();
    EXPECT_EQ(alice.wait_exit(), 0);
    bob_plays.play_to_end();
    EXPECT_EQ(bob.wait_exit(), 0);

    const std::int32_t alice_bankroll = last_bankroll_shown(alice.output());
    const TopTenList top_ten = whole_file(dir, "TOP10.DAT", parse_top_ten, format_top_ten);
    std::map<std::string, std::int32_t> amounts;
    for (std::size_t i = 1; i <= TOP_TEN_COUNT; ++i)
        amounts[top_ten[i].name] = top_ten[i].amount;
    EXPECT_EQ(amounts["Alice One"], alice_bankroll);
    EXPECT_EQ(amounts["Bob Two"], 500);
    const PlayerList players = whole_file(dir, "TAMBLE.USR", parse_players, format_players);
    std::map<std::string, int> plays;
    for (std::size_t i = 1; i <= PLAYER_COUNT; ++i)
        plays[players[i].name] = players[i].plays;
    EXPECT_EQ(plays.size(), 3u);  // the two callers and the empty entries
    EXPECT_EQ(plays["Alice One"], 1);
    EXPECT_EQ(plays["Bob Two"], 0);
}

// The plays counter of the last status panel the caller saw.
int last_plays_shown(const std::string& output) {
    static const std::regex plays(R"(\x1b\[11;69f {3}\r\n\x1b\[11;69f(\d+)\r\n)");
    int shown = -1;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), plays);
         it != std::sregex_iterator(); ++it)
        shown = std::stoi((*it)[1]);
    return shown;
}

// Regression: hanging up undid the session: the next call started with the starting cash and no
// game played today, so a loss could be undone and the daily limit lifted. (The finding: one
// game, then the line dropped; here as many games as it takes to move the bankroll.)
TEST(ManyNodes, AHangUpAfterAGameLeavesTheNextCallWithThatGameAndThatBankroll) {
    DoorDirectory dir;
    month_in_progress(dir);
    std::int32_t bankroll = 500;
    int games = 0;
    {
        DoorProcess door(dir, {});
        ScriptedCaller caller(door, {.games = 10, .bet = 10});
        ASSERT_TRUE(caller.play_until(Wait::menu));
        // Games until one has changed the bankroll, so that its return shows.
        while (bankroll == 500 && games < 10) {
            caller.answer(Wait::menu);
            ++games;
            ASSERT_TRUE(caller.play_until(Wait::menu));
            bankroll = last_bankroll_shown(door.output());
        }
        door.hang_up();
        EXPECT_EQ(door.wait_exit(), 0);
    }
    DoorProcess door(dir, {});
    ScriptedCaller caller(door, {.games = 0});
    ASSERT_TRUE(caller.play_until(Wait::menu));
    EXPECT_EQ(last_plays_shown(door.output()), games);
    EXPECT_EQ(last_bankroll_shown(door.output()), bankroll);
    caller.play_to_end();
    EXPECT_EQ(door.wait_exit(), 0);
}

// How many nodes wait in the kernel for the lock on the file with inode `inode`.
int lock_waiters(ino_t inode) {
    std::ifstream locks("/proc/locks");
    const std::string mark = ":" + std::to_string(inode) + " ";
    int waiting = 0;
    for (std::string line; std::getline(locks, line);)
        waiting += line.find("->") != std::string::npos && line.find(mark) != std::string::npos;
    return waiting;
}

TEST(ManyNodes, ANodeKilledWhileItHoldsTheLockHoldsUpNobody) {
    DoorDirectory dir;
    month_in_progress(dir);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        RecordLock lock;
        if (chdir(dir.path().c_str()) != 0 || record_lock_take("TAMBLE.LCK", 0, lock) != 0 ||
            write(ready[1], "x", 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    struct stat lock_file {};
    ASSERT_EQ(stat(dir.file("TAMBLE.LCK").c_str(), &lock_file), 0);

    DoorProcess door(dir, {});
    ScriptedCaller caller(door, {.games = 0});
    ASSERT_TRUE(caller.play_until(Wait::menu));
    caller.answer(Wait::menu);  // quit: the door needs the lock for the top ten
    EXPECT_TRUE(door.wait_until([&](const std::string&) { return lock_waiters(lock_file.st_ino); }))
        << "the door never waited for the lock";
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    caller.play_to_end();
    EXPECT_EQ(door.wait_exit(), 0);
    const TopTenList top_ten = whole_file(dir, "TOP10.DAT", parse_top_ten, format_top_ten);
    EXPECT_EQ(top_ten[1].name, "John Smith");
}

}  // namespace
