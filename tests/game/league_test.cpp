// The league's files from the network are refused on any fault, each with one line in the log,
// and the last good table stays: the hub's packets and the boards' league tables, each signed
// with the key one member shares with the hub. The merge takes the top ten of the month across
// the boards.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <tuple>

#include "door/control_file.h"
#include "door/door_log.h"
#include "game/game_file_format.h"
#include "game/game_files.h"
#include "game/league_config.h"
#include "game/league_hub.h"
#include "game/league_signature.h"
#include "game/league_table.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// Zone, net, node and point; {21, 1, 101, 0} is written 21:1/101 in the files and 21-1-101 in file
// names.
const FtnAddress HUB{21, 1, 100, 0};
const FtnAddress FIRST{21, 1, 101, 0};
const FtnAddress SECOND{21, 1, 102, 0};
// The two keys must differ, be single words and have at least 16 characters, or the configuration
// is refused before any packet is looked at.
const std::string FIRST_KEY = "first-board-key-0123";
const std::string SECOND_KEY = "second-board-key-4567";

// A file as the first board (or the hub, for the first board's table) sends it.
std::string signed_by_first(const std::string& body) {
    return league_signed(body, FIRST_KEY);
}

// Builds a packet for March 2026, the month the tests count as current. The scores must be given
// in descending order if the packet is to be accepted.
LeaguePacket packet_of(const FtnAddress& board, const std::string& name, std::uint32_t sequence,
                       std::vector<LeagueScore> top) {
    LeaguePacket packet;
    packet.league = "TambleNet";
    packet.board = board;
    packet.board_name = name;
    packet.month = {2026, 3};
    packet.sequence = sequence;
    packet.top = std::move(top);
    // Each packet carries one buster, which the merge counts for its board even when the packet is
    // of an older month.
    packet.busters = {{1'000'000'200, "3-1-2026", "Rich Player"}};
    return packet;
}

// Changes the first occurrence only and returns the text unaltered when the pattern is not found.
// A change in the wording of the format would therefore turn a faulty packet into a good one, and
// its case would fail.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The hostile cases edit this text by its exact lines, such as "SEQUENCE 5" and "TOP 900 Ann", so
// these values and the edits belong together.
std::string good_packet() {
    return format_league_packet(packet_of(FIRST, "First Board", 5, {{900, "Ann"}, {800, "Bob"}}));
}

// The text is the complete file as it arrives, with its signature if it has one. The reason need
// only be a part of the log line.
struct Refusal {
    const char* what;
    std::string text;
    const char* reason;  // in the log line
};

// Packets the hub must refuse, each with the reason its log line gives.
std::vector<Refusal> hostile_packets() {
    // The old and same sequence cases count on the hub having accepted sequence 5 before these
    // packets are delivered.
    const std::string good = good_packet();
    const std::string sent = signed_by_first(good);
    // Most cases are edited first and signed afterwards, so the signature holds and the packet has
    // to be caught by the check of its contents.
    const auto s = signed_by_first;
    return {
        // Only the first board has its key.
        {"another member's entries under its key", league_signed(good, SECOND_KEY),
         "does not verify under the key of 21:1/101"},
        {"altered after signing", replaced(sent, "TOP 900 Ann", "TOP 990 Ann"), "does not verify"},
        {"unsigned", good, "unsigned"},
        {"unknown board", s(replaced(good, "BOARD 21:1/101", "BOARD 21:1/199")), "no member"},
        {"another board's name", s(replaced(good, "NAME First Board", "NAME Second Board")),
         "member list names"},
        {"another league", s(replaced(good, "LEAGUE TambleNet", "LEAGUE OtherNet")), "OtherNet"},
        {"old sequence", s(replaced(good, "SEQUENCE 5", "SEQUENCE 4")), "not newer"},
        {"same sequence", sent, "not newer"},
        {"wrong month", s(replaced(good, "MONTH 2026-03", "MONTH 2026-02")),
         "of the month 2026-02"},
        {"impossible month", s(replaced(good, "MONTH 2026-03", "MONTH 2026-13")), "month"},
        {"leading zero", s(replaced(good, "TOP 900 Ann", "TOP 0900 Ann")), "amount \"0900\""},
        {"negative amount", s(replaced(good, "TOP 900 Ann", "TOP -900 Ann")), "amount"},
        {"amount past 32 bits", s(replaced(good, "TOP 900 Ann", "TOP 2147483648 Ann")), "amount"},
        {"amounts not descending", s(replaced(good, "TOP 800 Bob", "TOP 1800 Bob")), "descending"},
        {"sequence zero", s(replaced(good, "SEQUENCE 5", "SEQUENCE 0")), "sequence"},
        {"escape in a name", s(replaced(good, "TOP 900 Ann", "TOP 900 A\x1b[2Jnn")),
         "control character"},
        {"markup in a name", s(replaced(good, "TOP 900 Ann", "TOP 900 <script>")), "name"},
        {"pipe colour code in a name", s(replaced(good, "TOP 900 Ann", "TOP 900 |04Ann")), "name"},
        {"name too long", s(replaced(good, "TOP 900 Ann", "TOP 900 " + std::string(31, 'A'))),
         "name"},
        {"eleven entries",
         s(replaced(good, "TOP 800 Bob\n",
                    [] {
                        // Ten equal lines take the place of one, which makes eleven entries with
                        // Ann's. Equal amounts do not break the descending order, so the count
                        // alone is at fault.
                        std::string lines;
                        for (int i = 0; i < 10; ++i)
                            lines += "TOP 800 Bob\n";
                        return lines;
                    }())),
         "more than ten"},
        {"truncated", sent.substr(0, sent.size() - 4), "truncated"},
        {"cut after a line", sent.substr(0, sent.find("TOP")), "truncated"},
        {"text after the end", s(good + "TOP 5 Eve\n"), "after END"},
        {"CR LF line ends", s(replaced(good, "\n", "\r\n")), "control character"},
        {"larger than any packet", s(good + std::string(70'000, 'x') + "\n"), "larger than"},
    };
}

class LeagueHubTest : public DoorTest {
  protected:
    // Sets up a hub with two members and empty mail directories. Paths are absolute, as they come
    // back word for word in the flow files.
    void SetUp() override {
        DoorTest::SetUp();
        fs::create_directories(dir + "/in");
        fs::create_directories(dir + "/out");
        write_file("LEAGUE.CTL", "LEAGUE TambleNet\nADDRESS 21:1/100\nINBOUND " + dir +
                                     "/in\nOUTBOUND " + dir + "/out\nBUSYWAIT 0\nMEMBER 21:1/101 " +
                                     FIRST_KEY + " First Board\nMEMBER 21:1/102 " + SECOND_KEY +
                                     " Second Board\n");
        // With wider rights the hub would log a warning about the keys, and the tests that count
        // exactly one line for each refusal would fail.
        chmod((dir + "/LEAGUE.CTL").c_str(), 0600);
    }
    // A file of the first board's, signed by it.
    void deliver(const std::string& name, const std::string& body) {
        deliver_as_is(name, signed_by_first(body));
    }
    // For texts that are already signed, or that must arrive unsigned or damaged.
    void deliver_as_is(const std::string& name, const std::string& text) {
        write_file("in/" + name, text);
    }
    std::string log_lines() { return read_file("LEAGUE.LOG"); }
};

TEST_F(LeagueHubTest, EveryHostilePacketIsRefusedWithOneLogLineAndTheTableStays) {
    // A good packet goes first. It gives the table that every refusal must leave untouched, and
    // the sequence that later packets have to exceed.
    deliver("tamble-21-1-101-0000000005.tlp", good_packet());
    ASSERT_EQ(run_league_hub(), 0);
    const std::string good_table = read_file("LEAGUE.TBL");
    ASSERT_NE(good_table.find("TOP 21:1/101 900 Ann"), std::string::npos) << good_table;
    EXPECT_TRUE(fs::exists(dir + "/in/tamble-done/tamble-21-1-101-0000000005.tlp"));
    for (const Refusal& r : hostile_packets()) {
        SCOPED_TRACE(r.what);
        // The log grows over all cases, so only the part after this length belongs to the current
        // one.
        const std::size_t before = log_lines().size();
        // The name keeps the first board's address and a high number for all cases, so the refusal
        // comes from the contents. A packet holding sequence 5 is refused as not newer despite the
        // 99.
        const std::string name = "tamble-21-1-101-0000000099.tlp";
        deliver_as_is(name, r.text);
        EXPECT_EQ(run_league_hub(), 0);
        const std::string added = log_lines().substr(before);
        EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 1) << added;
        EXPECT_NE(added.find("refused"), std::string::npos) << added;
        EXPECT_NE(added.find(r.reason), std::string::npos) << added;
        // Moved aside unread by the table, never lost.
        EXPECT_FALSE(fs::exists(dir + "/in/" + name));
        EXPECT_TRUE(fs::exists(dir + "/in/tamble-bad/" + name));
        // All cases use the same name, so a file left here would make the next case's check pass
        // without a move.
        fs::remove(dir + "/in/tamble-bad/" + name);
        EXPECT_EQ(read_file("LEAGUE.TBL"), good_table);
    }
    // Reasons may quote parts of a refused packet, but the shared key must not appear in any of
    // them.
    EXPECT_EQ(log_lines().find(FIRST_KEY), std::string::npos);
    // The same scores under a newer sequence, as a board's event sends after each table: no new
    // table, so the exchange comes to rest.
    deliver("tamble-21-1-101-0000000006.tlp", replaced(good_packet(), "SEQUENCE 5", "SEQUENCE 6"));
    EXPECT_EQ(run_league_hub(), 0);
    EXPECT_TRUE(fs::exists(dir + "/in/tamble-done/tamble-21-1-101-0000000006.tlp"));
    EXPECT_EQ(read_file("LEAGUE.TBL"), good_table);
    // A packet named as one board's that holds another member's entries.
    deliver("tamble-21-1-102-0000000009.tlp", replaced(good_packet(), "SEQUENCE 5", "SEQUENCE 9"));
    EXPECT_EQ(run_league_hub(), 0);
    // The signature is the first board's own and the sequence is newer, so the mismatch between
    // the file's name and its contents is the only fault.
    EXPECT_NE(log_lines().find("but holding the entries of 21:1/101"), std::string::npos);
    EXPECT_EQ(read_file("LEAGUE.TBL"), good_table);
}

// Files in the outbound directory are named by net and node, each as four hexadecimal digits:
// 21:1/102 is 0001 and 0066, and 21:1/101 is 0001 and 0065.
TEST_F(LeagueHubTest, TheTableGoesToEveryMemberOnceAndABusyNodeIsLeftForTheNextRound) {
    // The mailer in a session with the second board: its flow file is not touched.
    write_file("out/00010066.bsy", "");
    deliver("tamble-21-1-101-0000000001.tlp", replaced(good_packet(), "SEQUENCE 5", "SEQUENCE 1"));
    ASSERT_EQ(run_league_hub(), 0);
    // The flow file holds one line for each file to send; the leading ^ asks the mailer to delete
    // the file once it is sent.
    EXPECT_EQ(read_file("out/00010065.clo"),
              "^" + dir + "/LEAGUE.OUT/21-1-101/tamble-league-0000000001.tll\n");
    EXPECT_FALSE(fs::exists(dir + "/out/00010066.clo"));
    EXPECT_NE(log_lines().find("not sent to 21:1/102 this round"), std::string::npos);
    // Free again: the next round sends the same table there, and to the first board nothing new.
    fs::remove(dir + "/out/00010066.bsy");
    // No new packet has come in, but the round still makes up for the member it missed, with the
    // table under its old number 1.
    ASSERT_EQ(run_league_hub(), 0);
    EXPECT_EQ(read_file("out/00010066.clo"),
              "^" + dir + "/LEAGUE.OUT/21-1-102/tamble-league-0000000001.tll\n");
    // Each member's copy is signed with that member's key alone.
    for (const auto& [board, key, other] : {std::tuple{"21-1-101", FIRST_KEY, SECOND_KEY},
                                            std::tuple{"21-1-102", SECOND_KEY, FIRST_KEY}}) {
        const std::string sent =
            read_file("LEAGUE.OUT/" + std::string(board) + "/tamble-league-0000000001.tll");
        // Both views point into the text of sent, which has to stay alive and unchanged while they
        // are used.
        std::string_view body, mac;
        ASSERT_EQ(league_split_signed(sent, body, mac), "") << board;
        // The hub's own table is kept without a signature; one is added to each member's copy.
        EXPECT_EQ(body, read_file("LEAGUE.TBL"));
        EXPECT_TRUE(league_mac_verifies(body, mac, key)) << board;
        EXPECT_FALSE(league_mac_verifies(body, mac, other)) << board;
    }
    // Still a single line: the round that served the second board did not queue the table again
    // for the first.
    EXPECT_EQ(read_file("out/00010065.clo"),
              "^" + dir + "/LEAGUE.OUT/21-1-101/tamble-league-0000000001.tll\n");
    // A newer table takes the place of one the mailer has not sent yet.
    deliver("tamble-21-1-101-0000000002.tlp",
            replaced(replaced(good_packet(), "SEQUENCE 5", "SEQUENCE 2"), "800 Bob", "850 Bob"));
    // Bob's 850 matters as much as the new sequence, because a packet with unchanged scores brings
    // no new table.
    ASSERT_EQ(run_league_hub(), 0);
    // The old line is replaced, not added to, and the file it named is deleted with it, so the
    // mailer is not left with an entry for a missing file.
    EXPECT_EQ(read_file("out/00010065.clo"),
              "^" + dir + "/LEAGUE.OUT/21-1-101/tamble-league-0000000002.tll\n");
    EXPECT_FALSE(fs::exists(dir + "/LEAGUE.OUT/21-1-101/tamble-league-0000000001.tll"));
    // A damaged table of the hub's own: the next one still goes above what the members have had.
    write_file("LEAGUE.TBL", "damaged");
    deliver("tamble-21-1-101-0000000003.tlp",
            replaced(replaced(good_packet(), "SEQUENCE 5", "SEQUENCE 3"), "800 Bob", "860 Bob"));
    ASSERT_EQ(run_league_hub(), 0);
    // Numbers 1 and 2 have already gone out. Starting again from 1 would give a table that the
    // boards refuse as not newer.
    EXPECT_NE(read_file("LEAGUE.TBL").find("SEQUENCE 3\n"), std::string::npos);
}

// Gives a table that a board accepts: it comes from the configured hub and every entry in the top
// list belongs to a listed board. Tests vary the sequence and the month, or edit the formatted
// text.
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
    // Feeds the league's keywords in one by one, as if read from a control file. The hook must be
    // installed before the first line, and league_keywords_finish comes after the last, when the
    // settings can be judged together.
    void SetUp() override {
        DoorTest::SetUp();
        fs::create_directories(dir + "/in");
        fs::create_directories(dir + "/out");
        fs::create_directories(dir + "/bulletins");
        door_log_use("TAMBLE.LOG");
        league_keywords_install();
        for (const std::string& line : std::vector<std::string>{
                 "LEAGUE TambleNet", "LEAGUEADDRESS 21:1/101", "LEAGUEBOARD First Board",
                 "LEAGUEHUB 21:1/100", "LEAGUEKEY " + FIRST_KEY, "LEAGUEINBOUND " + dir + "/in",
                 "LEAGUEOUTBOUND " + dir + "/out", "LEAGUEBUSYWAIT 0",
                 "BULLETINS " + dir + "/bulletins"})
            apply_control_line(line);
        league_keywords_finish("TAMBLE.CTL");
        // A fatal failure in SetUp skips the test body, so no test runs with a board that did not
        // join.
        ASSERT_TRUE(league_board.joined());
    }
    // The keyword hook is global and outlives the fixture. It is left null, so that control lines
    // of a later test do not reach the league's code by way of this one.
    void TearDown() override {
        other_keyword_hook = nullptr;
        league_keywords_install();
        other_keyword_hook = nullptr;
        DoorTest::TearDown();
    }
    std::string log_lines() { return read_file("TAMBLE.LOG"); }
};

TEST_F(LeagueBoardTest, EveryHostileLeagueFileIsRefusedWithOneLogLineAndTheTableStays) {
    // Table 5 is accepted first and becomes the one that each refused file must leave in place.
    write_file("in/tamble-league-0000000005.tll",
               signed_by_first(format_league_table(table_of(5))));
    league_start_up();
    const std::string kept = read_file("TAMBLE.LGT");
    // What the board keeps is the table's text alone, without the signature it arrived with.
    ASSERT_EQ(kept, format_league_table(table_of(5)));
    EXPECT_NE(read_file("bulletins/LEAGUE.HTM").find("First Board"), std::string::npos);
    // Sequence 6 would be accepted as it is, so in the cases built on it the single edit is the
    // cause of the refusal.
    const std::string good = format_league_table(table_of(6));
    LeagueTable other_hub = table_of(6);
    // Signed with the right key, so only the hub's address can give it away.
    other_hub.hub = {21, 1, 999, 0};
    const auto s = signed_by_first;
    // The old month case carries sequence 9, so a higher number does not make up for an earlier
    // month. The truncated one lacks only its last character. The oversized one has no signature,
    // yet its size is the reason logged.
    const Refusal refusals[] = {
        // A table another member made for this board: only the hub has this board's key.
        {"forged with another member's key", league_signed(good, SECOND_KEY),
         "does not verify under LEAGUEKEY"},
        {"altered after signing", replaced(s(good), "900 Ann", "990 Ann"), "does not verify"},
        {"unsigned", good, "unsigned"},
        {"old sequence", s(format_league_table(table_of(5))), "not newer"},
        {"old month", s(format_league_table(table_of(9, {2026, 2}))), "older than the kept"},
        {"another hub", s(format_league_table(other_hub)), "not from the hub 21:1/100"},
        {"another league", s(replaced(good, "LEAGUE TambleNet", "LEAGUE Other")), "Other"},
        {"entry of an unlisted board", s(replaced(good, "TOP 21:1/101", "TOP 21:1/105")),
         "does not list"},
        {"board listed twice", s(replaced(good, "BOARD 21:1/102", "BOARD 21:1/101")),
         "listed twice"},
        {"bad count", s(replaced(good, "900 1 0 First", "900 11 0 First")), "count"},
        {"markup in a board's name", s(replaced(good, "Second Board", "<b>Second</b>")), "name"},
        {"control character in a name",
         s(replaced(good, "TOP 21:1/101 900 Ann", "TOP 21:1/101 900 A\x07nn")),
         "control character"},
        {"truncated", s(good).substr(0, s(good).size() - 1), "truncated"},
        {"larger than any table", std::string(70'000, 'x'), "larger than"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        // Marks where this case's log text begins, since the log is never emptied between cases.
        const std::size_t before = log_lines().size();
        write_file("in/tamble-league-0000000099.tll", r.text);
        league_start_up();
        const std::string added = log_lines().substr(before);
        EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 1) << added;
        EXPECT_NE(added.find("refused"), std::string::npos) << added;
        EXPECT_NE(added.find(r.reason), std::string::npos) << added;
        EXPECT_TRUE(fs::exists(dir + "/in/tamble-bad/tamble-league-0000000099.tll"));
        // Makes room for the next case, which arrives under the same name.
        fs::remove(dir + "/in/tamble-bad/tamble-league-0000000099.tll");
        EXPECT_EQ(read_file("TAMBLE.LGT"), kept);
    }
    // The newest of several waiting is the one kept, whatever order they came in.
    EXPECT_EQ(log_lines().find(FIRST_KEY), std::string::npos);
    // The newer table is written first. Taken in either order 7 must remain, since 6 is no longer
    // newer once 7 is kept.
    write_file("in/tamble-league-0000000007.tll", s(format_league_table(table_of(7))));
    write_file("in/tamble-league-0000000006.tll", s(good));
    league_start_up();
    EXPECT_EQ(read_file("TAMBLE.LGT"), format_league_table(table_of(7)));
}

TEST_F(LeagueBoardTest, APacketFollowsAChangeOfTheScoresAndABusyMailerLeavesItForTheNextChange) {
    write_file("TAMBLE.TIM", "3\r\n");
    TopTenList top_ten = default_top_ten();
    // A name with angle brackets is one that the hub refuses as markup, so it cannot go out as it
    // stands.
    top_ten[1] = {"Ann <Smith>", 900};
    write_file("TOP10.DAT", format_top_ten(top_ten));
    // Marks the hub's node as busy: 21:1/100 is net 0001 and node 0064 in hexadecimal.
    write_file("out/00010064.bsy", "");
    // A busy mailer is no failure: the call still returns 0, and only the log tells that the
    // packet was held back.
    EXPECT_EQ(league_exchange_now(), 0);
    EXPECT_FALSE(fs::exists(dir + "/out/00010064.clo"));
    EXPECT_NE(log_lines().find("not handed to the mailer"), std::string::npos);
    fs::remove(dir + "/out/00010064.bsy");
    // The scores have not changed, yet the packet held back before is handed over now, and it goes
    // out with number 1.
    EXPECT_EQ(league_exchange_now(), 0);
    const std::string flow = read_file("out/00010064.clo");
    EXPECT_EQ(flow, "^" + dir + "/LEAGUE.OUT/tamble-21-1-101-0000000001.tlp\n");
    const std::string sent = read_file("LEAGUE.OUT/tamble-21-1-101-0000000001.tlp");
    std::string_view body, mac;
    ASSERT_EQ(league_split_signed(sent, body, mac), "");
    EXPECT_TRUE(league_mac_verifies(body, mac, FIRST_KEY));
    // The board keeps the unsigned text of what it sent in TAMBLE.LGP, and the signature is only
    // in the outgoing file.
    EXPECT_EQ(body, read_file("TAMBLE.LGP"));
    LeaguePacket packet;
    ASSERT_EQ(parse_league_packet(body, packet), "");
    // A name the league files refuse goes out made harmless.
    ASSERT_EQ(packet.top.size(), 1u);
    EXPECT_EQ(packet.top[0].name, "Ann ?Smith?");
}

TEST(LeagueMerge, TheTopTenOfTheMonthAcrossTheBoardsWithEqualAmountsInTheMembersOrder) {
    const std::vector<LeagueMember> members = {{FIRST, "First Board", FIRST_KEY},
                                               {SECOND, "Second Board", SECOND_KEY}};
    std::vector<LeagueScore> first, second;
    // The first board gets 700, 600 down to 100 and the second 750, 650 down to 150, so without
    // the change below the two would simply alternate.
    for (int i = 0; i < 7; ++i) {
        first.push_back({700 - 100 * i, "F" + std::to_string(i)});
        second.push_back({750 - 100 * i, "S" + std::to_string(i)});
    }
    second[1].amount = 600;  // equal to first[1]: the first member's entry stands before it
    // The packets come in the opposite order to the member list and with other board names, so the
    // result shows that ties and names follow the list. Fourteen scores are merged and the ten
    // highest stay, down to F4 with 300.
    const LeagueTable table =
        merge_league("TambleNet", HUB, {2026, 3}, 3, members,
                     {packet_of(SECOND, "x", 1, second), packet_of(FIRST, "y", 2, first)});
    std::vector<std::string> names;
    for (const LeagueEntry& e : table.top)
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"S0", "F0", "F1", "S1", "S2", "F2", "S3", "F3", "S4",
                                               "F4"}));
    ASSERT_EQ(table.boards.size(), 2u);
    // The second board's best amount, 750, is above the first's 700, so it is listed first
    // although it is the second member.
    EXPECT_EQ(table.boards[0].board, SECOND);
    EXPECT_EQ(table.boards[0].name, "Second Board");  // the member list's name
    // All seven players are counted, not just the five that reached the top ten.
    EXPECT_EQ(table.boards[0].players, 7u);
    // A board whose last packet is of an older month stands with nothing this month.
    LeaguePacket old = packet_of(FIRST, "y", 2, first);
    // The table is for March and this packet is of February, so its scores drop out, while its
    // sequence and its buster are still shown for the board.
    old.month = {2026, 2};
    const LeagueTable april = merge_league("TambleNet", HUB, {2026, 3}, 4, members, {old});
    EXPECT_TRUE(april.top.empty());
    EXPECT_EQ(april.boards[0].sequence, 2u);
    EXPECT_EQ(april.boards[0].busters, 1u);
    // What the hub writes, the boards read back as it was.
    LeagueTable again;
    // An empty string means that the table was read without a fault; otherwise it would hold the
    // reason.
    ASSERT_EQ(parse_league_table(format_league_table(table), again), "");
    EXPECT_EQ(again.top, table.top);
    EXPECT_EQ(again.boards, table.boards);
}

// A board or a hub without a fit key stays out of the league, saying why and never the key; a
// control file holding a key that others may read is named in the log.
class LeagueKeyTest : public DoorTest {
  protected:
    void TearDown() override {
        league_keywords_install();
        other_keyword_hook = nullptr;
        DoorTest::TearDown();
    }
    // The board's keywords with this LEAGUEKEY line ("" for none); whether it joined.
    bool board_with(const std::string& key_line) {
        door_log_use("TAMBLE.LOG");
        // Installed anew for every call, so that one test can try several keys in a row, each
        // judged without the settings of the one before.
        league_keywords_install();
        for (const std::string& line : std::vector<std::string>{
                 "LEAGUE TambleNet", "LEAGUEADDRESS 21:1/101", "LEAGUEHUB 21:1/100", key_line,
                 "LEAGUEINBOUND " + dir, "LEAGUEOUTBOUND " + dir})
            apply_control_line(line);
        league_keywords_finish("TAMBLE.CTL");
        return league_board.joined();
    }
};

TEST_F(LeagueKeyTest, AMissingShortOrSpacedKeyKeepsTheBoardAndTheHubOut) {
    // The second key has exactly 15 characters, one below the minimum. The third is long enough as
    // a whole, so the blank inside it is what keeps the board out.
    const std::tuple<const char*, std::string, const char*> cases[] = {
        {"no key", "", "LEAGUEKEY missing"},
        {"fifteen characters", "LEAGUEKEY short-key-12345", "LEAGUEKEY shorter than 16"},
        {"a blank inside", "LEAGUEKEY two words-of-a-long-key", "LEAGUEKEY not one word"},
    };
    for (const auto& [what, line, reason] : cases) {
        SCOPED_TRACE(what);
        // Without this, a reason logged by an earlier case could satisfy the search in a later
        // one.
        fs::remove(dir + "/TAMBLE.LOG");
        EXPECT_FALSE(board_with(line));
        const std::string log = read_file("TAMBLE.LOG");
        EXPECT_NE(log.find("stays out of the league"), std::string::npos) << log;
        EXPECT_NE(log.find(reason), std::string::npos) << log;
        // The key starts after the ten characters of "LEAGUEKEY ". The empty line has to be left
        // out, since substr(10) would throw on it.
        if (!line.empty()) {
            EXPECT_EQ(log.find(line.substr(10)), std::string::npos) << log;
        }
    }
    // A fit key joins straight after the three failures, so a refusal leaves nothing behind that
    // bars the next try.
    EXPECT_TRUE(board_with("LEAGUEKEY " + FIRST_KEY));

    const std::string hub_start = "LEAGUE TambleNet\nADDRESS 21:1/100\nINBOUND in\nOUTBOUND out\n";
    LeagueHubConfig config;
    // A member list of before the keys: the name's first word is taken for a key, and refused.
    write_file("LEAGUE.CTL", hub_start + "MEMBER 21:1/101 First Board\n");
    std::string why = read_hub_config(config);
    EXPECT_NE(why.find("MEMBER 21:1/101: its key is shorter than 16"), std::string::npos) << why;
    // Here the key is fit but no name follows. The message must point to the member by address,
    // without quoting the key.
    write_file("LEAGUE.CTL", hub_start + "MEMBER 21:1/101 " + SECOND_KEY + "\n");
    why = read_hub_config(config);
    EXPECT_NE(why.find("MEMBER 21:1/101"), std::string::npos) << why;
    EXPECT_EQ(why.find(SECOND_KEY), std::string::npos) << why;
    // Two members with one key could sign for each other, so the second one is refused and both
    // addresses are named.
    write_file("LEAGUE.CTL", hub_start + "MEMBER 21:1/101 " + FIRST_KEY + " First Board\nMEMBER " +
                                 "21:1/102 " + FIRST_KEY + " Second Board\n");
    why = read_hub_config(config);
    EXPECT_NE(why.find("MEMBER 21:1/102: the same key as MEMBER 21:1/101"), std::string::npos)
        << why;
    EXPECT_EQ(why.find(FIRST_KEY), std::string::npos) << why;
    // Two blanks stand between key and name, and the name must come out without the extra one.
    write_file("LEAGUE.CTL", hub_start + "MEMBER 21:1/101 " + FIRST_KEY + "  First Board\n");
    ASSERT_EQ(read_hub_config(config), "");
    // The same config object went through the failed readings above, and none of their members may
    // remain in it.
    ASSERT_EQ(config.members.size(), 1u);
    EXPECT_EQ(config.members[0].key, FIRST_KEY);
    EXPECT_EQ(config.members[0].name, "First Board");
}

TEST_F(LeagueKeyTest, AControlFileWithAKeyThatOthersMayReadIsNamedInTheLog) {
    // board_with feeds its own lines, so this file is here for its access rights, which are
    // checked under the name given to league_keywords_finish.
    write_file("TAMBLE.CTL", "LEAGUEKEY " + FIRST_KEY + "\r\n");
    // 0644 lets everyone read the file and 0640 the group; both must bring the warning. With 0600
    // only the owner can read it, and the log stays silent about it.
    for (const mode_t mode : {0644u, 0640u, 0600u}) {
        SCOPED_TRACE(mode);
        fs::remove(dir + "/TAMBLE.LOG");
        chmod((dir + "/TAMBLE.CTL").c_str(), mode);
        // Rights that are too wide bring a warning only, and the board still joins.
        EXPECT_TRUE(board_with("LEAGUEKEY " + FIRST_KEY));
        const bool warned = read_file("TAMBLE.LOG").find("chmod 600") != std::string::npos;
        EXPECT_EQ(warned, mode != 0600);
    }
    // The hub's member list likewise.
    fs::create_directories(dir + "/in");
    fs::create_directories(dir + "/out");
    write_file("LEAGUE.CTL", "LEAGUE TambleNet\nADDRESS 21:1/100\nINBOUND " + dir +
                                 "/in\nOUTBOUND " + dir + "/out\nMEMBER 21:1/101 " + FIRST_KEY +
                                 " First Board\n");
    chmod((dir + "/LEAGUE.CTL").c_str(), 0644);
    // The hub warns as well but finishes its round, returning 0.
    ASSERT_EQ(run_league_hub(), 0);
    const std::string log = read_file("LEAGUE.LOG");
    EXPECT_NE(log.find("LEAGUE.CTL holds the members' keys"), std::string::npos) << log;
    EXPECT_EQ(log.find(FIRST_KEY), std::string::npos) << log;
}

}  // namespace
