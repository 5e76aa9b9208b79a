// The league's files from the network are refused on any fault, each with one line in the log,
// and the last good table stays: the hub's packets and the boards' league tables. The merge
// takes the top ten of the month across the boards.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "door/control_file.h"
#include "door/door_log.h"
#include "game/game_file_format.h"
#include "game/game_files.h"
#include "game/league_config.h"
#include "game/league_hub.h"
#include "game/league_table.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

const FtnAddress HUB{21, 1, 100, 0};
const FtnAddress FIRST{21, 1, 101, 0};
const FtnAddress SECOND{21, 1, 102, 0};

LeaguePacket packet_of(const FtnAddress& board, const std::string& name, std::uint32_t sequence,
                       std::vector<LeagueScore> top) {
    LeaguePacket packet;
    packet.league = "TambleNet";
    packet.board = board;
    packet.board_name = name;
    packet.month = {2026, 3};
    packet.sequence = sequence;
    packet.top = std::move(top);
    packet.busters = {{1'000'000'200, "3-1-2026", "Rich Player"}};
    return packet;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string good_packet() {
    return format_league_packet(packet_of(FIRST, "First Board", 5, {{900, "Ann"}, {800, "Bob"}}));
}

struct Refusal {
    const char* what;
    std::string text;
    const char* reason;  // in the log line
};

// Packets the hub must refuse, each with the reason its log line gives.
std::vector<Refusal> hostile_packets() {
    const std::string good = good_packet();
    return {
        {"unknown board", replaced(good, "BOARD 21:1/101", "BOARD 21:1/199"), "no member"},
        {"another board's name", replaced(good, "NAME First Board", "NAME Second Board"),
         "member list names"},
        {"another league", replaced(good, "LEAGUE TambleNet", "LEAGUE OtherNet"), "OtherNet"},
        {"old sequence", replaced(good, "SEQUENCE 5", "SEQUENCE 4"), "not newer"},
        {"same sequence", good, "not newer"},
        {"wrong month", replaced(good, "MONTH 2026-03", "MONTH 2026-02"), "of the month 2026-02"},
        {"impossible month", replaced(good, "MONTH 2026-03", "MONTH 2026-13"), "month"},
        {"leading zero", replaced(good, "TOP 900 Ann", "TOP 0900 Ann"), "amount \"0900\""},
        {"negative amount", replaced(good, "TOP 900 Ann", "TOP -900 Ann"), "amount"},
        {"amount past 32 bits", replaced(good, "TOP 900 Ann", "TOP 2147483648 Ann"), "amount"},
        {"amounts not descending", replaced(good, "TOP 800 Bob", "TOP 1800 Bob"), "descending"},
        {"sequence zero", replaced(good, "SEQUENCE 5", "SEQUENCE 0"), "sequence"},
        {"escape in a name", replaced(good, "TOP 900 Ann", "TOP 900 A\x1b[2Jnn"),
         "control character"},
        {"markup in a name", replaced(good, "TOP 900 Ann", "TOP 900 <script>"), "name"},
        {"pipe colour code in a name", replaced(good, "TOP 900 Ann", "TOP 900 |04Ann"), "name"},
        {"name too long", replaced(good, "TOP 900 Ann", "TOP 900 " + std::string(31, 'A')), "name"},
        {"eleven entries",
         replaced(good, "TOP 800 Bob\n",
                  [] {
                      std::string lines;
                      for (int i = 0; i < 10; ++i)
                          lines += "TOP 800 Bob\n";
                      return lines;
                  }()),
         "more than ten"},
        {"truncated", good.substr(0, good.size() - 4), "truncated"},
        {"cut after a line", good.substr(0, good.find("TOP")), "truncated"},
        {"text after the end", good + "TOP 5 Eve\n", "after END"},
        {"CR LF line ends", replaced(good, "\n", "\r\n"), "control character"},
        {"larger than any packet", good + std::string(70'000, 'x') + "\n", "larger than"},
    };
}

class LeagueHubTest : public DoorTest {
  protected:
    void SetUp() override {
        DoorTest::SetUp();
        fs::create_directories(dir + "/in");
        fs::create_directories(dir + "/out");
        write_file(
            "LEAGUE.CTL",
            "LEAGUE TambleNet\nADDRESS 21:1/100\nINBOUND " + dir + "/in\nOUTBOUND " + dir +
                "/out\nBUSYWAIT 0\nMEMBER 21:1/101 First Board\nMEMBER 21:1/102 Second Board\n");
    }
    void deliver(const std::string& name, const std::string& text) {
        write_file("in/" + name, text);
    }
    std::string log_lines() { return read_file("LEAGUE.LOG"); }
};

TEST_F(LeagueHubTest, EveryHostilePacketIsRefusedWithOneLogLineAndTheTableStays) {
    deliver("tamble-21-1-101-0000000005.tlp", good_packet());
    ASSERT_EQ(run_league_hub(), 0);
    const std::string good_table = read_file("LEAGUE.TBL");
    ASSERT_NE(good_table.find("TOP 21:1/101 900 Ann"), std::string::npos) << good_table;
    EXPECT_TRUE(fs::exists(dir + "/in/tamble-done/tamble-21-1-101-0000000005.tlp"));
    for (const Refusal& r : hostile_packets()) {
        SCOPED_TRACE(r.what);
        const std::size_t before = log_lines().size();
        const std::string name = "tamble-21-1-101-0000000099.tlp";
        deliver(name, r.text);
        EXPECT_EQ(run_league_hub(), 0);
        const std::string added = log_lines().substr(before);
        EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 1) << added;
        EXPECT_NE(added.find("refused"), std::string::npos) << added;
        EXPECT_NE(added.find(r.reason), std::string::npos) << added;
        // Moved aside unread by the table, never lost.
        EXPECT_FALSE(fs::exists(dir + "/in/" + name));
        EXPECT_TRUE(fs::exists(dir + "/in/tamble-bad/" + name));
        fs::remove(dir + "/in/tamble-bad/" + name);
        EXPECT_EQ(read_file("LEAGUE.TBL"), good_table);
    }
    // The same scores under a newer sequence, as a board's event sends after each table: no new
    // table, so the exchange comes to rest.
    deliver("tamble-21-1-101-0000000006.tlp", replaced(good_packet(), "SEQUENCE 5", "SEQUENCE 6"));
    EXPECT_EQ(run_league_hub(), 0);
    EXPECT_TRUE(fs::exists(dir + "/in/tamble-done/tamble-21-1-101-0000000006.tlp"));
    EXPECT_EQ(read_file("LEAGUE.TBL"), good_table);
    // A packet named as one board's that holds another member's entries.
    deliver("tamble-21-1-102-0000000009.tlp", replaced(good_packet(), "SEQUENCE 5", "SEQUENCE 9"));
    EXPECT_EQ(run_league_hub(), 0);
    EXPECT_NE(log_lines().find("but holding the entries of 21:1/101"), std::string::npos);
    EXPECT_EQ(read_file("LEAGUE.TBL"), good_table);
}

TEST_F(LeagueHubTest, TheTableGoesToEveryMemberOnceAndABusyNodeIsLeftForTheNextRound) {
    // The mailer in a session with the second board: its flow file is not touched.
    write_file("out/00010066.bsy", "");
    deliver("tamble-21-1-101-0000000001.tlp", replaced(good_packet(), "SEQUENCE 5", "SEQUENCE 1"));
    ASSERT_EQ(run_league_hub(), 0);
    EXPECT_EQ(read_file("out/00010065.clo"),
              "^" + dir + "/LEAGUE.OUT/21-1-101/tamble-league-0000000001.tll\n");
    EXPECT_FALSE(fs::exists(dir + "/out/00010066.clo"));
    EXPECT_NE(log_lines().find("not sent to 21:1/102 this round"), std::string::npos);
    // Free again: the next round sends the same table there, and to the first board nothing new.
    fs::remove(dir + "/out/00010066.bsy");
    ASSERT_EQ(run_league_hub(), 0);
    EXPECT_EQ(read_file("out/00010066.clo"),
              "^" + dir + "/LEAGUE.OUT/21-1-102/tamble-league-0000000001.tll\n");
    EXPECT_EQ(read_file("out/00010065.clo"),
              "^" + dir + "/LEAGUE.OUT/21-1-101/tamble-league-0000000001.tll\n");
    // A newer table takes the place of one the mailer has not sent yet.
    deliver("tamble-21-1-101-0000000002.tlp",
            replaced(replaced(good_packet(), "SEQUENCE 5", "SEQUENCE 2"), "800 Bob", "850 Bob"));
    ASSERT_EQ(run_league_hub(), 0);
    EXPECT_EQ(read_file("out/00010065.clo"),
              "^" + dir + "/LEAGUE.OUT/21-1-101/tamble-league-0000000002.tll\n");
    EXPECT_FALSE(fs::exists(dir + "/LEAGUE.OUT/21-1-101/tamble-league-0000000001.tll"));
    // A damaged table of the hub's own: the next one still goes above what the members have had.
    write_file("LEAGUE.TBL", "damaged");
    deliver("tamble-21-1-101-0000000003.tlp",
            replaced(replaced(good_packet(), "SEQUENCE 5", "SEQUENCE 3"), "800 Bob", "860 Bob"));
    ASSERT_EQ(run_league_hub(), 0);
    EXPECT_NE(read_file("LEAGUE.TBL").find("SEQUENCE 3\n"), std::string::npos);
}

LeagueTable table_of(std::uint32_t sequence, LeagueMonth month = {2026, 3}) {
    LeagueTable table;
    table.league = "TambleNet";
    table.hub = HUB;
    table.month = month;
    table.sequence = sequence;
    table.boards = {{FIRST, 4, 900, 1, 0, "First Board"}, {SECOND, 2, 0, 0, 1, "Second Board"}};
    table.top = {{FIRST, 900, "Ann"}};
    return table;
}

class LeagueBoardTest : public DoorTest {
  protected:
    void SetUp() override {
        DoorTest::SetUp();
        fs::create_directories(dir + "/in");
        fs::create_directories(dir + "/out");
        fs::create_directories(dir + "/bulletins");
        door_log_use("TAMBLE.LOG");
        league_keywords_install();
        for (const std::string& line : std::vector<std::string>{
                 "LEAGUE TambleNet", "LEAGUEADDRESS 21:1/101", "LEAGUEBOARD First Board",
                 "LEAGUEHUB 21:1/100", "LEAGUEINBOUND " + dir + "/in",
                 "LEAGUEOUTBOUND " + dir + "/out", "LEAGUEBUSYWAIT 0",
                 "BULLETINS " + dir + "/bulletins"})
            apply_control_line(line);
        league_keywords_finish();
        ASSERT_TRUE(league_board.joined());
    }
    void TearDown() override {
        other_keyword_hook = nullptr;
        league_keywords_install();
        other_keyword_hook = nullptr;
        DoorTest::TearDown();
    }
    std::string log_lines() { return read_file("TAMBLE.LOG"); }
};

TEST_F(LeagueBoardTest, EveryHostileLeagueFileIsRefusedWithOneLogLineAndTheTableStays) {
    write_file("in/tamble-league-0000000005.tll", format_league_table(table_of(5)));
    league_start_up();
    const std::string kept = read_file("TAMBLE.LGT");
    ASSERT_EQ(kept, format_league_table(table_of(5)));
    EXPECT_NE(read_file("bulletins/LEAGUE.HTM").find("First Board"), std::string::npos);
    const std::string good = format_league_table(table_of(6));
    LeagueTable other_hub = table_of(6);
    other_hub.hub = {21, 1, 999, 0};
    const Refusal refusals[] = {
        {"old sequence", format_league_table(table_of(5)), "not newer"},
        {"old month", format_league_table(table_of(9, {2026, 2})), "older than the kept"},
        {"another hub", format_league_table(other_hub), "not from the hub 21:1/100"},
        {"another league", replaced(good, "LEAGUE TambleNet", "LEAGUE Other"), "Other"},
        {"entry of an unlisted board", replaced(good, "TOP 21:1/101", "TOP 21:1/105"),
         "does not list"},
        {"board listed twice", replaced(good, "BOARD 21:1/102", "BOARD 21:1/101"), "listed twice"},
        {"bad count", replaced(good, "900 1 0 First", "900 11 0 First"), "count"},
        {"markup in a board's name", replaced(good, "Second Board", "<b>Second</b>"), "name"},
        {"control character in a name",
         replaced(good, "TOP 21:1/101 900 Ann", "TOP 21:1/101 900 A\x07nn"), "control character"},
        {"truncated", good.substr(0, good.size() - 1), "truncated"},
        {"larger than any table", std::string(70'000, 'x'), "larger than"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        const std::size_t before = log_lines().size();
        write_file("in/tamble-league-0000000099.tll", r.text);
        league_start_up();
        const std::string added = log_lines().substr(before);
        EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 1) << added;
        EXPECT_NE(added.find("refused"), std::string::npos) << added;
        EXPECT_NE(added.find(r.reason), std::string::npos) << added;
        EXPECT_TRUE(fs::exists(dir + "/in/tamble-bad/tamble-league-0000000099.tll"));
        fs::remove(dir + "/in/tamble-bad/tamble-league-0000000099.tll");
        EXPECT_EQ(read_file("TAMBLE.LGT"), kept);
    }
    // The newest of several waiting is the one kept, whatever order they came in.
    write_file("in/tamble-league-0000000007.tll", format_league_table(table_of(7)));
    write_file("in/tamble-league-0000000006.tll", good);
    league_start_up();
    EXPECT_EQ(read_file("TAMBLE.LGT"), format_league_table(table_of(7)));
}

TEST_F(LeagueBoardTest, APacketFollowsAChangeOfTheScoresAndABusyMailerLeavesItForTheNextChange) {
    write_file("TAMBLE.TIM", "3\r\n");
    TopTenList top_ten = default_top_ten();
    top_ten[1] = {"Ann <Smith>", 900};
    write_file("TOP10.DAT", format_top_ten(top_ten));
    write_file("out/00010064.bsy", "");
    EXPECT_EQ(league_exchange_now(), 0);
    EXPECT_FALSE(fs::exists(dir + "/out/00010064.clo"));
    EXPECT_NE(log_lines().find("not handed to the mailer"), std::string::npos);
    fs::remove(dir + "/out/00010064.bsy");
    EXPECT_EQ(league_exchange_now(), 0);
    const std::string flow = read_file("out/00010064.clo");
    EXPECT_EQ(flow, "^" + dir + "/LEAGUE.OUT/tamble-21-1-101-0000000001.tlp\n");
    LeaguePacket packet;
    ASSERT_EQ(parse_league_packet(read_file("LEAGUE.OUT/tamble-21-1-101-0000000001.tlp"), packet),
              "");
    // A name the league files refuse goes out made harmless.
    ASSERT_EQ(packet.top.size(), 1u);
    EXPECT_EQ(packet.top[0].name, "Ann ?Smith?");
}

TEST(LeagueMerge, TheTopTenOfTheMonthAcrossTheBoardsWithEqualAmountsInTheMembersOrder) {
    const std::vector<LeagueMember> members = {{FIRST, "First Board"}, {SECOND, "Second Board"}};
    std::vector<LeagueScore> first, second;
    for (int i = 0; i < 7; ++i) {
        first.push_back({700 - 100 * i, "F" + std::to_string(i)});
        second.push_back({750 - 100 * i, "S" + std::to_string(i)});
    }
    second[1].amount = 600;  // equal to first[1]: the first member's entry stands before it
    const LeagueTable table =
        merge_league("TambleNet", HUB, {2026, 3}, 3, members,
                     {packet_of(SECOND, "x", 1, second), packet_of(FIRST, "y", 2, first)});
    std::vector<std::string> names;
    for (const LeagueEntry& e : table.top)
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"S0", "F0", "F1", "S1", "S2", "F2", "S3", "F3", "S4",
                                               "F4"}));
    ASSERT_EQ(table.boards.size(), 2u);
    EXPECT_EQ(table.boards[0].board, SECOND);
    EXPECT_EQ(table.boards[0].name, "Second Board");  // the member list's name
    EXPECT_EQ(table.boards[0].players, 7u);
    // A board whose last packet is of an older month stands with nothing this month.
    LeaguePacket old = packet_of(FIRST, "y", 2, first);
    old.month = {2026, 2};
    const LeagueTable april = merge_league("TambleNet", HUB, {2026, 3}, 4, members, {old});
    EXPECT_TRUE(april.top.empty());
    EXPECT_EQ(april.boards[0].sequence, 2u);
    EXPECT_EQ(april.boards[0].busters, 1u);
    // What the hub writes, the boards read back as it was.
    LeagueTable again;
    ASSERT_EQ(parse_league_table(format_league_table(table), again), "");
    EXPECT_EQ(again.top, table.top);
    EXPECT_EQ(again.boards, table.boards);
}

}  // namespace
