/*
 * Checks the game's settings, player, top ten, winners and month files by their exact bytes and by
 * the lists they fill in the global session. A test writes files into its own directory, calls the
 * load, save, create or check functions, and reads both the directory and the session back.
 * Expected contents come from player_lines and the default constants, so a change of the file
 * format has to be made there too. Operations that end the program run inside run_to_end, which
 * gives their exit code to the test.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <functional>
#include <map>

#include "door/door_log.h"
#include "game/game_file_format.h"
#include "game/game_files.h"
#include "platform/console/screen.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/record_lock.h"
#include "platform/speaker.h"
#include "tests/game/game_fixture.h"

namespace {

// A count of zero or less gives an empty string.
std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// One player record is four CR LF lines. For example, ("Ann Lee", 6, 7, 2) gives "Ann
// Lee\r\n6\r\n7\r\n2\r\n": weekday 6, day 7 of the month, two plays.
std::string player_lines(const std::string& name, int weekday, int day, int plays) {
    return name + "\r\n" + std::to_string(weekday) + "\r\n" + std::to_string(day) + "\r\n" +
           std::to_string(plays) + "\r\n";
}

// An unused entry has a single blank as its name, not an empty line. The difference shows in
// memory: a blank comes from a default record, "" from a file that ended too early.
const std::string EMPTY_PLAYER = player_lines(" ", 0, 0, 0);
const std::string DEFAULT_TOP_TEN = repeat("No One\r\n0\r\n", 10);
// The date of an unused winner has one blank before N/A in the file, but two in the list a fresh
// session starts with.
const std::string DEFAULT_WINNERS = repeat("No One\r\n0\r\n N/A\r\n", 10);

class GameFilesTest : public GameTest {
  protected:
    // Fixes the date at Saturday 7 March 2026, so saved records carry weekday 6 and day 7, and
    // month 3 counts as the current one. The base SetUp has to run first, because it resets the
    // session and these fields with it.
    void SetUp() override {
        GameTest::SetUp();
        session.today_year = 2026;
        session.today_month = 3;
        session.today_day = 7;
        session.today_weekday = 6;
    }
    bool exists(const std::string& name) { return std::filesystem::exists(dir + "/" + name); }
    // The names of the files in the test's directory, to see that nothing stray is left (the
    // nodes' lock file stays for good).
    std::vector<std::string> listing() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().filename() != "TAMBLE.LCK")
                names.push_back(entry.path().filename().string());
        // A directory is iterated in no fixed order, so only sorted listings can be compared with
        // each other.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(GameFilesTest, NewFilesHoldTheirDefaults) {
    create_player_file();
    create_top_ten_file();
    // No create call is needed for the winners: loading them while TAMBLE.WIN is missing writes
    // the default file.
    load_winners();
    EXPECT_EQ(read_file("TAMBLE.USR"), repeat(EMPTY_PLAYER, 300));
    EXPECT_EQ(read_file("TOP10.DAT"), DEFAULT_TOP_TEN);
    EXPECT_EQ(read_file("TAMBLE.WIN"), DEFAULT_WINNERS);
    // Before the file is read the list in memory has two blanks before N/A, and keeps them when
    // the file is only created.
    EXPECT_EQ(session.winners[1].date, "  N/A");
    // The lists count from 1, so the last winner is entry 10 and the last player entry 300.
    EXPECT_EQ(session.winners[10].name, "No One");
    EXPECT_EQ(session.players[300].name, " ");
}

TEST_F(GameFilesTest, SettingsReadEightNumbersWhateverSurroundsThem) {
    // Each number is taken from the start of its line. Leading blanks and text after a blank are
    // ignored, the empty third line is skipped, and $1E is hexadecimal for 30. The nine lines
    // therefore give eight numbers.
    write_file("TAMBLE.CFG",
               "  500\r\n10 games\r\n\r\n20\r\n$1E\r\n40 and text\r\n-50\r\n70000\r\n75\r\n");
    load_settings();
    EXPECT_EQ(session.settings.starting_cash, 500);
    EXPECT_EQ(session.settings.plays_per_day, 10);
    // Place 0 stays 0 and the six values fill places 1 to 6. They are kept in 16 bits, so 70000
    // wraps round to 70000 - 65536 = 4464.
    const std::array<std::int16_t, 7> bonus = {0, 20, 30, 40, -50, 4464, 75};
    EXPECT_EQ(session.settings.bonus_card_values, bonus);
}

TEST_F(GameFilesTest, MissingSettingsStopTheProgramWithItsMessage) {
    speaker_init();
    speaker_record_start();
    // Missing settings are an orderly end with exit code 0, unlike unreadable or malformed ones,
    // which end with 5 or 106.
    EXPECT_EQ(run_to_end([] { load_settings(); }), 0);
    const std::vector<RecordedTone> tones = speaker_recorded();
    speaker_close();
    ASSERT_GE(tones.size(), 2u);
    EXPECT_EQ(tones[0].hertz, 800u);
    EXPECT_EQ(tones[0].duration_ms, 150);
    EXPECT_EQ(tones[1].hertz, 600u);
    EXPECT_EQ(tones[1].duration_ms, 100);
    // Whatever is recorded after the two tones must have 0 hertz, so a third sounding tone would
    // fail here.
    for (std::size_t i = 2; i < tones.size(); ++i)
        EXPECT_EQ(tones[i].hertz, 0u);
    EXPECT_NE(take_sent().find(fore(12) + "TAMBLE.CFG missing!  Inform Sysop!\r\n"),
              std::string::npos);
    // The message is 34 characters long and must stand on the local screen as well as go to the
    // caller. The low four bits of the cell's attribute are its foreground, here the same colour
    // 12.
    EXPECT_EQ(screen_row_text(1).substr(0, 34), "TAMBLE.CFG missing!  Inform Sysop!");
    EXPECT_EQ(screen_cell(1, 1).attr & 0x0F, 12);
    EXPECT_TRUE(listing().empty());
}

TEST_F(GameFilesTest, MissingSettingsAreNamedInTheLog) {
    // The log has to be named before the load, since the reason is written while the program is
    // ending inside run_to_end.
    door_log_use("TAMBLE.LOG");
    EXPECT_EQ(run_to_end([] { load_settings(); }), 0);
    const std::string log = read_file("TAMBLE.LOG");
    EXPECT_NE(log.find("ERROR: cannot read "), std::string::npos) << log;
    EXPECT_NE(log.find("TAMBLE.CFG: no such file; tambleset writes it"), std::string::npos) << log;
    door_log_use("OFF");
}

// One row of MonthlyReset: the files that stand before check_month runs, and what must be sent and
// left behind afterwards.
struct MonthCase {
    const char* name;
    const char* stored_month;  // nullptr: no TAMBLE.TIM
    bool top_ten_before, players_before;
    // Stands for the reset as a whole: the test also derives from it which file contents to
    // expect.
    bool notice;
    bool top_ten_after, players_after;
};

// The current month is 3. Any other stored month, an empty month file or a missing one brings a
// reset, but without a month file the player records are kept. The winners outlast every case.
TEST_F(GameFilesTest, MonthlyReset) {
    const MonthCase cases[] = {
        {"same month", "3\r\n", true, true, false, true, true},
        {"same month with text after it", "  3 march\r\n", true, true, false, true, true},
        {"another month", "2\r\n", true, true, true, true, true},
        {"another month, files already gone", "12\r\n", false, false, true, false, false},
        {"empty month file", "", true, true, true, true, true},
        {"no month file: the player file stays", nullptr, true, true, true, true, true},
        {"no month file and no files", nullptr, false, false, true, false, false},
    };
    for (const MonthCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one directory, so files left by the row before would falsify the next
        // one.
        for (const char* name : {"TAMBLE.TIM", "TOP10.DAT", "TAMBLE.USR", "TAMBLE.WIN"})
            std::filesystem::remove(dir + "/" + name);
        // A null month leaves the file out, while "" writes an empty one; the two rows differ in
        // what happens to the player file.
        if (c.stored_month) write_file("TAMBLE.TIM", c.stored_month);
        if (c.top_ten_before) write_file("TOP10.DAT", "Ann Lee\r\n900\r\n");
        if (c.players_before) write_file("TAMBLE.USR", player_lines("Ann Lee", 6, 7, 2));
        write_file("TAMBLE.WIN", "Old Winner\r\n1000000000\r\n1-2-2025\r\n");
        // Drops what was sent earlier, so that the comparison below sees the output of check_month
        // alone.
        take_sent();
        check_month();
        const std::string notice =
            fore(15) + "\xFE" + fore(9) + " Resetting game for new month. . .";
        // The whole output is compared, so a reset may send nothing besides the notice.
        EXPECT_EQ(take_sent() == notice, c.notice);
        EXPECT_EQ(exists("TOP10.DAT"), c.top_ten_after);
        EXPECT_EQ(exists("TAMBLE.USR"), c.players_after);
        // A reset puts the score files it finds back to their defaults, in place.
        if (c.notice && c.top_ten_before) {
            EXPECT_EQ(read_file("TOP10.DAT"), DEFAULT_TOP_TEN);
        }
        if (c.players_before) {
            EXPECT_EQ(read_file("TAMBLE.USR"), c.notice && c.stored_month
                                                   ? repeat(EMPTY_PLAYER, 300)
                                                   : player_lines("Ann Lee", 6, 7, 2));
        }
        // A row whose stored_month is null must expect the notice. Otherwise the file's text would
        // be compared with a null pointer.
        EXPECT_EQ(read_file("TAMBLE.TIM"), c.notice ? "3\r\n" : c.stored_month);
        EXPECT_EQ(read_file("TAMBLE.WIN"), "Old Winner\r\n1000000000\r\n1-2-2025\r\n");
    }
}

// Follows the start-up order: month check, creation of missing files, loading. Creation must come
// before load_players and load_top_ten, which end the program with code 2 when their file is
// missing. Here the reset has already refilled both files in place, so neither create call runs.
TEST_F(GameFilesTest, AfterAMonthChangeTheStartUpCreatesFreshFiles) {
    write_file("TAMBLE.TIM", "2\r\n");
    write_file("TOP10.DAT", "Ann Lee\r\n900\r\n");
    write_file("TAMBLE.USR", player_lines("Ann Lee", 6, 7, 2));
    check_month();
    if (!file_exists("TAMBLE.USR")) create_player_file();
    load_winners();
    if (!file_exists("TOP10.DAT")) create_top_ten_file();
    load_players();
    load_top_ten();
    EXPECT_EQ(read_file("TAMBLE.USR"), repeat(EMPTY_PLAYER, 300));
    EXPECT_EQ(read_file("TOP10.DAT"), DEFAULT_TOP_TEN);
    EXPECT_EQ(session.top_ten[1].name, "No One");
    EXPECT_EQ(session.players[1].name, " ");
}

// A file that ends early is no error: the names that are missing read as "" and the numbers as 0.
TEST_F(GameFilesTest, ShortFilesReadEmptyNamesAndZeros) {
    write_file("TAMBLE.USR", "Ann Lee\r\n6\r\n");
    write_file("TOP10.DAT", "Ann Lee\r\n900\r\nBob");
    // Names are cut at 30 characters and dates at 11, so of the 40 W's 30 remain and "12-31-2026
    // and more" keeps its first blank.
    write_file("TAMBLE.WIN", std::string(40, 'W') + "\r\n1000000001\r\n12-31-2026 and more\r\n");
    load_players();
    load_top_ten();
    load_winners();
    EXPECT_EQ(session.players[1].name, "Ann Lee");
    EXPECT_EQ(session.players[1].weekday, 6);
    EXPECT_EQ(session.players[1].day, 0);
    EXPECT_EQ(session.players[2].name, "");
    EXPECT_EQ(session.top_ten[2].name, "Bob");
    EXPECT_EQ(session.top_ten[2].amount, 0);
    EXPECT_EQ(session.top_ten[3].name, "");
    EXPECT_EQ(session.winners[1].name, std::string(30, 'W'));
    EXPECT_EQ(session.winners[1].amount, 1000000001);
    EXPECT_EQ(session.winners[1].date, "12-31-2026 ");
    EXPECT_EQ(session.winners[2].name, "");
}

TEST_F(GameFilesTest, SavePlayersRecordsTheCallerAndSortsDescendingWithEmptyEntriesLast) {
    // Four written entries and 296 more make the full 300. The empty one in second place shows
    // that sorting moves blanks to the end.
    write_file("TAMBLE.USR", player_lines("Bob Stone", 1, 2, 3) + player_lines(" ", 0, 0, 0) +
                                 player_lines("ann lee", 4, 5, 6) +
                                 player_lines("Ann Lee", 0, 28, 2) + repeat(EMPTY_PLAYER, 296));
    load_players();
    // This caller already has an entry, so saving overwrites it: 0, 28, 2 becomes weekday 6, day 7
    // and three plays. No second record is added.
    session.player_name = "Ann Lee";
    session.plays_today = 3;
    save_players();
    // Case counts: "ann lee" and "Ann Lee" are two players, and lower case sorts above upper.
    EXPECT_EQ(read_file("TAMBLE.USR"),
              player_lines("ann lee", 4, 5, 6) + player_lines("Bob Stone", 1, 2, 3) +
                  player_lines("Ann Lee", 6, 7, 3) + repeat(EMPTY_PLAYER, 297));

    // A name not yet in the file takes an empty entry, so 297 empty ones become 296. The trailing
    // blank is part of the name and is kept.
    session.player_name = "Cy ";
    session.plays_today = 1;
    save_players();
    EXPECT_EQ(read_file("TAMBLE.USR"),
              player_lines("ann lee", 4, 5, 6) + player_lines("Cy ", 6, 7, 1) +
                  player_lines("Bob Stone", 1, 2, 3) + player_lines("Ann Lee", 6, 7, 3) +
                  repeat(EMPTY_PLAYER, 296));
}

TEST_F(GameFilesTest, AFullPlayerFileDropsTheSmallestNameForANewcomer) {
    std::string contents;
    for (int i = 0; i < 300; ++i) {
        // Names "P000" .. "P299" written in ascending order; the file sorts them on save.
        char name[8];
        // Three padded digits make the order of the texts that of the numbers, and four characters
        // with the closing zero fit the buffer.
        std::snprintf(name, sizeof name, "P%03d", i);
        contents += player_lines(name, 1, 1, 1);
    }
    write_file("TAMBLE.USR", contents);
    load_players();
    session.player_name = "Newcomer ";
    session.plays_today = 1;
    // Entry 300 holds P299 in this unsorted file: the rule replaces entry 300, whatever it holds.
    save_players();
    load_players();
    EXPECT_EQ(session.players[1].name, "P298");
    // "N" sorts below "P", so the newcomer ends up in entry 300 itself and is the one that Zed
    // replaces next.
    EXPECT_EQ(session.players[300].name, "Newcomer ");
    // Once sorted, entry 300 is the smallest name, and the next newcomer replaces it.
    session.player_name = "Zed ";
    save_players();
    load_players();
    EXPECT_EQ(session.players[1].name, "Zed ");
    EXPECT_EQ(session.players[2].name, "P298");
    EXPECT_EQ(session.players[300].name, "P000");
    // Strictly descending names also show that no player is stored twice.
    for (std::size_t i = 2; i <= 300; ++i)
        EXPECT_GT(session.players[i - 1].name, session.players[i].name) << i;
}

TEST_F(GameFilesTest, TopTenAndWinnersWriteTheirLinesInOrder) {
    write_file("TOP10.DAT",
               "Ann Lee\r\n1234\r\nBob Stone\r\n-5\r\n" + repeat("No One\r\n0\r\n", 8));
    session.player_name = "Cy Young";
    session.bankroll = 600;
    // The 600 goes in below 1234 and pushes one of the eight zero entries out of the ten. An
    // amount of -5 ranks below zero, so Bob Stone moves to the end.
    save_top_ten();
    EXPECT_EQ(read_file("TOP10.DAT"), "Ann Lee\r\n1234\r\nCy Young\r\n600\r\n" +
                                          repeat("No One\r\n0\r\n", 7) + "Bob Stone\r\n-5\r\n");
    // A new winners file, as an empty list would be written: one blank before N/A.
    session.player_name = "Ann Lee";
    session.bankroll = 1000500000;
    // Only 11 characters of the date are stored, so the first letter after the ten of the date
    // survives and "yzw" is lost.
    session.date_text = "12-31-2026xyzw";
    save_winners();
    EXPECT_EQ(read_file("TAMBLE.WIN"),
              "Ann Lee\r\n1000500000\r\n12-31-2026x\r\n" + repeat("No One\r\n0\r\n N/A\r\n", 9));
}

// Regression: each session rewrote the whole file from the copy it had read at start-up, so of
// two overlapping sessions only the one that ended last was kept.
TEST_F(GameFilesTest, TwoOverlappingSessionsKeepBothRecords) {
    create_player_file();
    create_top_ten_file();
    load_players();
    load_top_ten();
    // Bob, on another node, started from the same files and has ended first.
    const GameSession alice = session;
    session.player_name = "Bob Two";
    session.plays_today = 1;
    session.bankroll = 500;
    save_top_ten();
    save_players();
    // Brings back the lists as they were read before Bob saved. The save has to read the files
    // again to keep his records, since memory no longer knows them.
    session = alice;
    session.player_name = "Alice One";
    session.plays_today = 2;
    session.bankroll = 490;
    save_top_ten();
    save_players();
    EXPECT_EQ(read_file("TOP10.DAT"),
              "Bob Two\r\n500\r\nAlice One\r\n490\r\n" + repeat("No One\r\n0\r\n", 8));
    EXPECT_EQ(read_file("TAMBLE.USR"), player_lines("Bob Two", 6, 7, 1) +
                                           player_lines("Alice One", 6, 7, 2) +
                                           repeat(EMPTY_PLAYER, 298));
    // The lists in memory hold the merged files, for the screens.
    EXPECT_EQ(session.top_ten[1].name, "Bob Two");
    EXPECT_EQ(session.players[1].name, "Bob Two");
}

// Two nodes starting in a new month: the second finds the month already reset under the lock and
// resets nothing more, so the first one's record stays.
TEST_F(GameFilesTest, TheMonthlyResetHappensOnceWhenAnotherNodeMadeItFirst) {
    write_file("TAMBLE.TIM", "2\r\n");
    write_file("TOP10.DAT", "Old Rich\r\n9000\r\n");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t first_node = fork();
    if (first_node == 0) {
        RecordLock lock;
        // The byte is sent only once the lock is held, so the parent cannot reach check_month
        // before that. On failure the child leaves without writing, and the parent's read fails.
        if (record_lock_take("TAMBLE.LCK", 0, lock) != 0 || write(ready[1], "x", 1) != 1) _exit(1);
        usleep(200'000);  // this node looks at the month meanwhile, and then waits for the lock
        dos_replace_file("TOP10.DAT", "Fast Node\r\n600\r\n");
        // The month is written last and still under the lock, so a node that waits for the lock
        // finds the finished reset.
        dos_replace_file("TAMBLE.TIM", "3\r\n");
        // Ends the child without the test framework's exit handlers and without flushing output
        // buffers copied from the parent.
        _exit(0);
    }
    // With the parent's own write end closed, the read below gives 0 if the child dies early,
    // instead of blocking for good.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    // Meets month 2 at first and has to look again after getting the lock. Acting on the first
    // look would replace Fast Node's record with the defaults.
    check_month();
    waitpid(first_node, nullptr, 0);
    EXPECT_EQ(read_file("TOP10.DAT"), "Fast Node\r\n600\r\n");
    EXPECT_EQ(read_file("TAMBLE.TIM"), "3\r\n");
}

// One row of the failure test: the files to set up, the operation to run and the exit code it must
// end with.
struct FailureCase {
    const char* name;
    std::map<std::string, std::string> files;  // contents "<dir>" makes a directory
    std::function<void()> operation;
    int exit_code;
};

TEST_F(GameFilesTest, UnreadableOrMalformedFilesEndTheProgramAndLeaveEveryFileAsItWas) {
    const std::string players = repeat(EMPTY_PLAYER, 300);
    // The expected codes tell the causes apart: 2 for a missing file, 5 for one that cannot be
    // opened or replaced, 106 for a line that is not a valid number.
    const FailureCase cases[] = {
        {"malformed settings", {{"TAMBLE.CFG", "500\r\nten\r\n"}}, load_settings, 106},
        {"settings beyond 32 bits", {{"TAMBLE.CFG", "3000000000\r\n"}}, load_settings, 106},
        {"settings unreadable", {{"TAMBLE.CFG", "<dir>"}}, load_settings, 5},
        {"malformed month",
         {{"TAMBLE.TIM", "March\r\n"}, {"TOP10.DAT", DEFAULT_TOP_TEN}, {"TAMBLE.USR", players}},
         check_month,
         106},
        {"month unreadable", {{"TAMBLE.TIM", "<dir>"}}, check_month, 5},
        // The month is written last, so that the next node makes the reset again.
        {"top ten cannot be reset",
         {{"TAMBLE.TIM", "2\r\n"}, {"TOP10.DAT", "<dir>"}},
         check_month,
         5},
        {"player file missing", {}, load_players, 2},
        {"malformed play count",
         {{"TAMBLE.USR", "Ann Lee\r\n6\r\n7\r\n2x\r\n"}},
         load_players,
         106},
        {"player file unreadable", {{"TAMBLE.USR", "<dir>"}}, load_players, 5},
        {"top ten missing", {}, load_top_ten, 2},
        {"malformed amount", {{"TOP10.DAT", "Ann Lee\r\n$12G\r\n"}}, load_top_ten, 106},
        {"malformed winner amount",
         {{"TAMBLE.WIN", "Ann Lee\r\nlots\r\n1-1-2026\r\n"}},
         load_winners,
         106},
        {"winners unreadable", {{"TAMBLE.WIN", "<dir>"}}, load_winners, 5},
        {"top ten cannot be written", {{"TOP10.DAT", "<dir>"}}, save_top_ten, 5},
        {"winners cannot be written", {{"TAMBLE.WIN", "<dir>"}}, save_winners, 5},
        {"player file cannot be written", {{"TAMBLE.USR", "<dir>"}}, save_players, 5},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, because the listing is compared as a whole.
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            std::filesystem::remove_all(entry.path());
        // The case before has ended the program, so the process state is reset, and test mode is
        // switched on again after that.
        process_reset();
        process_set_test_mode(true);
        for (const auto& [name, contents] : c.files) {
            if (contents == "<dir>") {
                std::filesystem::create_directory(dir + "/" + name);
                // A directory in the file's place cannot be read or written as a file. Having
                // something inside also keeps it from being removed as an empty directory.
                write_file(name + "/inside", "x");
            } else {
                write_file(name, contents);
            }
        }
        const std::vector<std::string> before = listing();
        EXPECT_EQ(run_to_end(c.operation), c.exit_code);
        EXPECT_EQ(listing(), before);
        for (const auto& [name, contents] : c.files)
            if (contents != "<dir>") {
                EXPECT_EQ(read_file(name), contents) << name;
            }
    }
}

// A write that fails half way (here the file-size limit standing in for a full disk) ends the
// program with the write error and leaves the old file whole, with no temporary file beside it.
TEST_F(GameFilesTest, AWriteThatFailsHalfWayLeavesTheOldFileWhole) {
    const std::string old_players = player_lines("Ann Lee", 6, 7, 2) + repeat(EMPTY_PLAYER, 299);
    write_file("TAMBLE.USR", old_players);
    load_players();
    session.player_name = "John Smith";
    const std::vector<std::string> before = listing();
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Passing the size limit raises SIGXFSZ, which by default kills the process. Ignored, it lets
    // the write return an error that the program can handle.
    const auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, since an unprivileged process could not raise a lowered hard
    // limit again.
    small.rlim_cur = 1000;  // the player file takes about 2,400 bytes
    setrlimit(RLIMIT_FSIZE, &small);
    const int code = run_to_end([] { save_players(); });
    // The limit holds for every file the process writes, so it is lifted before the checks, which
    // may print or write themselves.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, saved_handler);
    // A write that breaks off gives 101, where a file that cannot be opened at all gives 5.
    EXPECT_EQ(code, 101);
    EXPECT_EQ(read_file("TAMBLE.USR"), old_players);
    EXPECT_EQ(listing(), before);
}

}  // namespace
