// A league over a real FTN network: a hub and three boards, each with its own binkd on loopback
// (its own configuration, node list and session passwords) and its own league key, the door and
// the hub only writing and reading the mailers' outbound and secure inbound. Scores played on the
// boards reach the hub, the hub's table is the top ten of every board's entries, and every board
// shows it; a board whose mailer was down for a round catches up; two rounds in one month, then a
// new month.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "game/game_file_format.h"
#include "game/league_packet.h"
#include "tests/reliability/scripted_caller.h"
#include "tests/support/line_helpers.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* BINKD = "/usr/sbin/binkd";
constexpr const char* LEAGUE = "TambleNet";
const FtnAddress HUB{21, 1, 100, 0};

// Polls until `done`, within a generous bound: the mailers call each other every second.
bool eventually(const std::function<bool()>& done, std::chrono::seconds bound = 90s) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return done();
}

std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string in_name(const FtnAddress& a) {
    return std::to_string(a.zone) + "-" + std::to_string(a.net) + "-" + std::to_string(a.node);
}

std::string padded(std::uint32_t sequence) {
    std::string digits = std::to_string(sequence);
    return std::string(10 - digits.size(), '0') + digits;
}

// One system of the network: its directory (the door's or the hub's) with the mailer's folders
// inside, and its binkd in the foreground, in a process group of its own.
struct System {
    std::string name;
    FtnAddress address;
    std::string key;  // a board's LEAGUEKEY
    // Held while the test runs, so that nothing else takes it; binkd's listener takes it over.
    ReservedTcpPort reserved;
    int port = reserved.number();
    DoorDirectory dir;
    pid_t mailer = -1;

    std::string ftn(const std::string& sub) const { return dir.file("ftn/" + sub); }
    std::string config() const { return ftn("binkd.cfg"); }

    void write_mailer_config(const std::vector<std::pair<const System*, std::string>>& links) {
        for (const char* sub : {"", "in", "insecure", "tmp", "out"})
            mkdir(ftn(sub).c_str(), 0755);
        std::ofstream cfg(config());
        cfg << "domain fidonet " << ftn("out") << " 21\n"
            << "address " << ftn_format_address(address) << "@fidonet\n"
            << "sysname \"" << name << "\"\nsysop \"Test Sysop\"\nlocation \"Loopback\"\n"
            << "nodeinfo 115200,TCP,BINKP\n"
            << "iport " << port << "\ncall-delay 1\nrescan-delay 1\n"
            << "inbound " << ftn("in") << "\ninbound-nonsecure " << ftn("insecure") << "\n"
            << "temp-inbound " << ftn("tmp") << "\n"
            << "log " << ftn("binkd.log") << "\nloglevel 4\nconlog 0\n"
            << "pid-file " << ftn("binkd.pid") << "\n";
        for (const auto& [peer, password] : links)
            cfg << "node " << ftn_format_address(peer->address)
                << "@fidonet 127.0.0.1:" << peer->port << " " << password << "\n";
    }

    void start_mailer() {
        mailer = fork();
        if (mailer == 0) {
            setpgid(0, 0);
            const int null_fd = open("/dev/null", O_RDWR);
            dup2(null_fd, 0);
            dup2(null_fd, 1);
            dup2(null_fd, 2);
            execl(BINKD, BINKD, "-q", config().c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        setpgid(mailer, mailer);
    }

    // binkd and its session children end on SIGTERM, each removing its busy flags; only a group
    // that outlives a generous bound is killed.
    void stop_mailer() {
        if (mailer <= 0) return;
        kill(-mailer, SIGTERM);
        int status = 0;
        waitpid(mailer, &status, 0);
        if (!eventually([&] { return kill(-mailer, 0) != 0; }, 30s)) kill(-mailer, SIGKILL);
        mailer = -1;
        fs::remove(ftn("binkd.pid"));
    }

    ~System() { stop_mailer(); }

    bool inbound_has(const std::string& file) const { return fs::exists(ftn("in/" + file)); }
};

class LeagueNetwork : public ::testing::Test {
  protected:
    void SetUp() override {
        if (access(BINKD, X_OK) != 0) GTEST_SKIP() << "binkd is not installed (make deps)";
        hub_.name = "League Hub";
        hub_.address = HUB;
        const char* names[3] = {"First Board", "Second Board", "Third Board"};
        std::vector<std::pair<const System*, std::string>> hub_links;
        for (int i = 0; i < 3; ++i) {
            boards_[static_cast<std::size_t>(i)] = std::make_unique<System>();
            System& board = this->board(i);
            board.name = names[i];
            board.address = {21, 1, static_cast<std::uint16_t>(101 + i), 0};
            const std::string password = "pass-" + std::to_string(i + 1) + "-x7";
            // The league's own key for each board, apart from the mailers' session passwords.
            board.key = "league-key-of-board-" + std::to_string(i + 1);
            board.write_mailer_config({{&hub_, password}});
            hub_links.push_back({&board, password});
            board.dir.remote_setup();
            mkdir(board.dir.file("bulletins").c_str(), 0755);
            board.dir.write(
                "TAMBLE.CTL",
                board.dir.read("TAMBLE.CTL") + "LEAGUE " + LEAGUE + "\r\nLEAGUEADDRESS " +
                    ftn_format_address(board.address) + "\r\nLEAGUEBOARD " + board.name +
                    "\r\nLEAGUEHUB 21:1/100\r\nLEAGUEKEY " + board.key + "\r\nLEAGUEINBOUND " +
                    board.ftn("in") + "\r\nLEAGUEOUTBOUND " + board.ftn("out") +
                    // A minute of real time on the test's clock, which runs fifty times as fast.
                    "\r\nLEAGUEBUSYWAIT 3000\r\nBULLETINS " + board.dir.file("bulletins") + "\r\n");
            // Four players of the month already, so that the boards hold more than ten in all.
            TopTenList top_ten = default_top_ten();
            for (int p = 1; p <= 4; ++p)
                top_ten[static_cast<std::size_t>(p)] = {
                    "Seeded " + std::string(1, static_cast<char>('A' + i)) + std::to_string(p),
                    1000 - 100 * p + 50 * i};
            board.dir.write("TOP10.DAT", format_top_ten(top_ten));
            board.dir.write("TAMBLE.TIM", "3\r\n");
            fs::permissions(board.dir.file("TAMBLE.CTL"),
                            fs::perms::owner_read | fs::perms::owner_write);
        }
        hub_.write_mailer_config(hub_links);
        std::string members;
        for (const auto& board : boards_)
            members += "MEMBER " + ftn_format_address(board->address) + " " + board->key + " " +
                       board->name + "\n";
        hub_.dir.write("LEAGUE.CTL", std::string("LEAGUE ") + LEAGUE +
                                         "\nADDRESS 21:1/100\nINBOUND " + hub_.ftn("in") +
                                         "\nOUTBOUND " + hub_.ftn("out") + "\n" + members);
        fs::permissions(hub_.dir.file("LEAGUE.CTL"),
                        fs::perms::owner_read | fs::perms::owner_write);
        hub_.start_mailer();
        for (const auto& board : boards_)
            board->start_mailer();
    }

    System& board(int i) { return *boards_[static_cast<std::size_t>(i)]; }

    // What the mailers and the doors logged, for a failure's message.
    std::string logs() {
        std::string text;
        for (const System* system : {&hub_, boards_[0].get(), boards_[1].get(), boards_[2].get()}) {
            for (const std::string& file :
                 {system->ftn("binkd.log"), system->dir.file("TAMBLE.LOG"),
                  system->dir.file("LEAGUE.LOG")}) {
                if (!fs::exists(file)) continue;
                std::string whole = read_whole(file);
                if (whole.size() > 6000) whole = whole.substr(whole.size() - 6000);
                text += "--- " + file + "\n" + whole;
            }
        }
        return text;
    }

    // `tamble` with these switches in the system's directory, on the fast clock from `when`.
    int run_tamble(System& system, const std::string& switch_word, const std::string& when) {
        DoorOptions options;
        options.args = {switch_word};
        options.caller = false;
        options.clock_start = when;
        DoorProcess door(system.dir, options);
        return door.wait_exit();
    }

    // A caller plays one game on the board and quits; with `scores`, first looks at [S]cores.
    std::string play(System& system, const std::string& caller, const std::string& when,
                     bool scores = false) {
        system.dir.write("DOOR.SYS", door_sys(caller));
        DoorOptions options;
        options.clock_start = when;
        DoorProcess door(system.dir, options);
        ScriptedCaller player(door, {.games = scores ? 0 : 1});
        EXPECT_TRUE(player.play_until(Wait::menu)) << door.output();
        if (scores) {
            // The board's own high-score screen first, then the league's.
            door.type("s");
            EXPECT_TRUE(door.wait_for("to Continue:")) << door.output();
            door.type(" ");
            EXPECT_TRUE(door.wait_for("across the league")) << door.output();
        }
        player.play_to_end();
        EXPECT_EQ(door.wait_exit(), 0);
        return door.output();
    }

    std::uint32_t last_packet_sequence(System& system) {
        LeaguePacket packet;
        EXPECT_EQ(parse_league_packet(system.dir.read("TAMBLE.LGP"), packet), "");
        return packet.sequence;
    }

    // The listed boards' events send their packets (a call never waits for a mailer busy with
    // the hub, so a quit's packet may have been left for later); once each newest packet is at
    // the hub, the hub's round.
    LeagueTable hub_round(const std::vector<int>& from, const std::string& when) {
        for (int i : from)
            EXPECT_EQ(run_tamble(board(i), "--league", when), 0);
        for (int i : from) {
            const std::string file = "tamble-" + in_name(board(i).address) + "-" +
                                     padded(last_packet_sequence(board(i))) + ".tlp";
            EXPECT_TRUE(eventually([&] { return hub_.inbound_has(file); })) << file << logs();
        }
        EXPECT_EQ(run_tamble(hub_, "--league-hub", when), 0);
        LeagueTable table;
        EXPECT_EQ(parse_league_table(hub_.dir.read("LEAGUE.TBL"), table), "");
        return table;
    }

    // Waits for the table at the listed boards and has each take it (tamble --league).
    void boards_take(const LeagueTable& table, const std::vector<int>& at,
                     const std::string& when) {
        const std::string file = "tamble-league-" + padded(table.sequence) + ".tll";
        for (int i : at) {
            EXPECT_TRUE(eventually([&] { return board(i).inbound_has(file); })) << file << logs();
            EXPECT_EQ(run_tamble(board(i), "--league", when), 0);
            EXPECT_EQ(board(i).dir.read("TAMBLE.LGT"), hub_.dir.read("LEAGUE.TBL"));
        }
    }

    // The top ten of every board's entries of the month, as the league orders them: descending
    // amounts, equal amounts in the members' order and then each board's own.
    std::vector<LeagueEntry> expected_top(bool this_month = true) {
        std::vector<LeagueEntry> all;
        for (const auto& b : boards_) {
            TopTenList top_ten;
            EXPECT_EQ(parse_top_ten(b->dir.read("TOP10.DAT"), top_ten), 0);
            for (std::size_t i = 1; this_month && i <= TOP_TEN_COUNT; ++i)
                if (top_ten[i].name != NO_ONE)
                    all.push_back({b->address, top_ten[i].amount, top_ten[i].name});
        }
        std::stable_sort(all.begin(), all.end(),
                         [](const auto& a, const auto& b) { return a.amount > b.amount; });
        if (all.size() > 10) all.resize(10);
        return all;
    }

    void expect_shown_everywhere(const LeagueTable& table) {
        for (const auto& b : boards_) {
            const std::string ascii = b->dir.read("bulletins/LEAGUE.ASC");
            const std::string html = b->dir.read("bulletins/LEAGUE.HTM");
            for (const LeagueEntry& entry : table.top) {
                EXPECT_NE(ascii.find(entry.name), std::string::npos) << entry.name;
                EXPECT_NE(html.find(entry.name), std::string::npos) << entry.name;
                EXPECT_NE(ascii.find(league_board_name(table, entry.board)), std::string::npos);
            }
            EXPECT_NE(b->dir.read("bulletins/LEAGUE.ANS").find("across the league"),
                      std::string::npos);
        }
    }

    System hub_;
    std::array<std::unique_ptr<System>, 3> boards_;
};

TEST_F(LeagueNetwork, ThreeBoardsShareOneTableThroughTwoRoundsABoardDownAndANewMonth) {
    const std::string march = "2026-03-07 12:00:00";
    // Round 1: a caller on each board; each quit changes the top ten and sends a packet.
    const char* callers[3] = {"ANNA ONE", "BEN TWO", "CARA THREE"};
    for (int i = 0; i < 3; ++i)
        play(board(i), callers[i], march);
    LeagueTable table = hub_round({0, 1, 2}, march);
    EXPECT_EQ(table.top, expected_top());
    ASSERT_EQ(table.boards.size(), 3u);
    boards_take(table, {0, 1, 2}, march);
    expect_shown_everywhere(table);
    // The league screen after each board's own: every entry with its board's name.
    for (int i = 0; i < 3; ++i) {
        const std::string shown = play(board(i), callers[i], march, true);
        const std::size_t screen = shown.find("across the league");
        ASSERT_NE(screen, std::string::npos);
        for (const LeagueEntry& entry : table.top) {
            EXPECT_NE(shown.find(entry.name, screen), std::string::npos) << entry.name;
            EXPECT_NE(shown.find(league_board_name(table, entry.board), screen), std::string::npos);
        }
    }

    // Round 2 of March: the third board's mailer is down while new callers play everywhere.
    board(2).stop_mailer();
    play(board(0), "DORA ONE", march);
    play(board(1), "EMIL TWO", march);
    play(board(2), "FRED THREE", march);
    table = hub_round({0, 1}, march);
    boards_take(table, {0, 1}, march);
    LeagueTable third;
    ASSERT_TRUE(parse_league_table(board(2).dir.read("TAMBLE.LGT"), third).empty());
    EXPECT_LT(third.sequence, table.sequence);
    // Back up: its packet reaches the hub, and the next table reaches it with everybody's.
    board(2).start_mailer();
    table = hub_round({2}, march);
    EXPECT_EQ(table.top, expected_top());
    boards_take(table, {0, 1, 2}, march);
    expect_shown_everywhere(table);

    // April, as the hub says: the March entries no longer count, and the boards follow.
    const std::string april = "2026-04-02 09:00:00";
    table = hub_round({}, april);
    EXPECT_EQ(format_league_month(table.month), "2026-04");
    EXPECT_TRUE(table.top.empty());
    boards_take(table, {0, 1, 2}, april);
    // The first caller of April on the second board resets it, and its packet is the month's.
    play(board(1), "GUS TWO", april);
    table = hub_round({1}, april);
    ASSERT_FALSE(table.top.empty());
    for (const LeagueEntry& entry : table.top)
        EXPECT_EQ(entry.board, board(1).address);
    boards_take(table, {0, 1, 2}, april);
    expect_shown_everywhere(table);

    // No log of a door, the hub or a mailer ever holds a league key.
    for (const System* system : {&hub_, boards_[0].get(), boards_[1].get(), boards_[2].get()})
        for (const std::string& file : {system->ftn("binkd.log"), system->dir.file("TAMBLE.LOG"),
                                        system->dir.file("LEAGUE.LOG")})
            for (const auto& b : boards_)
                EXPECT_EQ(read_whole(file).find(b->key), std::string::npos) << file;
}

}  // namespace
