/*
 * Checks the top ten list and the limit busters list in three places: in the session, in their
 * files and as the caller sees them. A test puts known values in the session, writes the files the
 * code reads, queues a key for the closing prompt and then calls the function that updates or
 * shows the scores. Results are read back from session fields, from the bytes sent to the port,
 * and from the local screen's text and colour attributes. The session is shared by all these
 * steps, so it must be filled in before each call.
 */
#include <gtest/gtest.h>

#include "game/score_screens.h"
#include "platform/console/screen.h"
#include "tests/game/game_fixture.h"

namespace {

class ScoreScreensTest : public GameTest {
  protected:
    // The base SetUp comes first because it resets the session, which would wipe the player that
    // start_player puts there.
    void SetUp() override {
        GameTest::SetUp();
        start_player();
    }
    std::vector<std::string> top_ten_names() {
        std::vector<std::string> names;
        for (std::size_t i = 1; i <= 10; ++i)
            names.push_back(session.top_ten[i].name);
        return names;
    }
};

// Columns count from 1 and string offsets from 0, so column 33 starts at offset 32. A column past
// the end of the row makes substr throw.
std::string screen_text(int column, int row, int length) {
    return screen_row_text(row).substr(static_cast<std::size_t>(column - 1),
                                       static_cast<std::size_t>(length));
}

// Pins down how ties fall, which a stable sort would change: it would give 1, 2, 3, 5, 4, but here
// the equal entries 2 and 3 trade places. Entry 5 passes entry 4 because 5 is more than 3, and the
// zeros stay in order.
TEST_F(ScoreScreensTest, EqualAmountsEndInTheOrderTheExchangeSortGives) {
    TopTenList top_ten;
    const int amounts[] = {5, 5, 5, 3, 5, 0, 0, 0, 0, 0};
    for (std::size_t i = 1; i <= 10; ++i)
        top_ten[i] = {std::to_string(i), amounts[i - 1]};
    sort_top_ten(top_ten);
    std::vector<std::string> order;
    for (std::size_t i = 1; i <= 10; ++i)
        order.push_back(top_ten[i].name);
    EXPECT_EQ(order, (std::vector<std::string>{"1", "3", "2", "5", "4", "6", "7", "8", "9", "10"}));
}

// One bankroll applied to one starting list. Only the places named in the last field are compared,
// so it may stop early.
struct UpdateCase {
    const char* name;
    std::vector<std::pair<std::string, std::int32_t>> before;  // entries 1..n, the rest No One
    std::int32_t bankroll;
    std::vector<std::pair<std::string, std::int32_t>> after;  // the first entries after it
};

// A caller already listed under exactly the same name has the amount replaced, even by a lower
// one. Anyone else needs more than the tenth amount: against 100, a bankroll of 100 stays out and
// 101 takes the place of J.
TEST_F(ScoreScreensTest, TheCallerEntersOrFollowsTheBankroll) {
    const std::vector<std::pair<std::string, std::int32_t>> full = {
        {"A", 900}, {"B", 800}, {"C", 700}, {"D", 600}, {"E", 500},
        {"F", 400}, {"G", 300}, {"H", 200}, {"I", 150}, {"J", 100}};
    const UpdateCase cases[] = {
        {"a fresh list: the first caller goes to the top",
         {},
         700,
         {{"John Smith", 700}, {"No One", 0}}},
        {"no money, no entry", {}, 0, {{"No One", 0}}},
        {"lost money shows the lower bankroll",
         {{"John Smith", 900}, {"Ann", 800}},
         100,
         {{"Ann", 800}, {"John Smith", 100}, {"No One", 0}}},
        {"bankrupt shows nothing", {{"John Smith", 900}}, 0, {{"John Smith", 0}, {"No One", 0}}},
        {"equal to the tenth does not enter",
         full,
         100,
         {{"A", 900},
          {"B", 800},
          {"C", 700},
          {"D", 600},
          {"E", 500},
          {"F", 400},
          {"G", 300},
          {"H", 200},
          {"I", 150},
          {"J", 100}}},
        {"a dollar more replaces the tenth",
         full,
         101,
         {{"A", 900},
          {"B", 800},
          {"C", 700},
          {"D", 600},
          {"E", 500},
          {"F", 400},
          {"G", 300},
          {"H", 200},
          {"I", 150},
          {"John Smith", 101}}},
        {"another case is another player",
         {{"john smith", 900}},
         50,
         {{"john smith", 900}, {"John Smith", 50}}},
    };
    for (const UpdateCase& c : cases) {
        SCOPED_TRACE(c.name);
        session.top_ten = default_top_ten();
        for (std::size_t i = 0; i < c.before.size(); ++i)
            session.top_ten[i + 1] = {c.before[i].first, c.before[i].second};
        // The file gets the same list as the session, so both agree before the update.
        write_file("TOP10.DAT", format_top_ten(session.top_ten));
        session.bankroll = c.bankroll;
        type(" ");
        update_top_ten();
        std::string file;
        for (std::size_t i = 0; i < c.after.size(); ++i) {
            EXPECT_EQ(session.top_ten[i + 1].name, c.after[i].first) << i + 1;
            EXPECT_EQ(session.top_ten[i + 1].amount, c.after[i].second) << i + 1;
            file += c.after[i].first + "\r\n" + std::to_string(c.after[i].second) + "\r\n";
        }
        // Each entry is a name line followed by an amount line without commas, best score first.
        EXPECT_EQ(read_file("TOP10.DAT").substr(0, file.size()), file);
    }
}

TEST_F(ScoreScreensTest, TheHighScoreScreen) {
    session.top_ten = default_top_ten();
    session.top_ten[1] = {"John Smith", 1234567};
    session.top_ten[2] = {"Ann Lee", -5};
    write_file("TOP10.DAT", format_top_ten(session.top_ten));
    session.bankroll = 1234567;
    type(" ");
    show_scores();
    const std::string sent = take_sent();
    // Position 0 means that the output begins with the form feed and this notice, with nothing
    // sent before them.
    EXPECT_EQ(sent.find("\x0c" + fore(9) + "Updating Current Top Ten Scores. . .\r\n"), 0u);
    EXPECT_NE(sent.find(at(33, 3) + back(1) + fore(15) + "for March 2026" + at(1, 8)),
              std::string::npos);
    EXPECT_NE(sent.find(fore(15) + back(1) + at(18, 8) + "John Smith\r\n" + at(49, 8) + fore(11) +
                        "1,234,567" + fore(15) + back(1) + at(18, 9) + "No One\r\n" + at(49, 9) +
                        fore(11) + "0"),
              std::string::npos);
    EXPECT_EQ(screen_text(33, 3, 14), "for March 2026");
    // The high digit of an attribute is the background and the low one the foreground, so 0x1F is
    // colour 15 on blue, matching fore(15) and back(1) above.
    EXPECT_EQ(screen_cell(33, 3).attr, 0x1F);
    EXPECT_EQ(screen_text(18, 8, 10), "John Smith");
    EXPECT_EQ(screen_text(49, 8, 9), "1,234,567");
    EXPECT_EQ(screen_cell(49, 8).attr, 0x1B);
    // Place n stands on row 7 + n. Ann Lee starts second, but -5 is less than the zeros of the
    // empty places, so she ends tenth, on row 17.
    EXPECT_EQ(screen_text(18, 17, 7), "Ann Lee");  // a negative amount sorts below the empty places
    EXPECT_EQ(screen_text(49, 17, 2), "-5");
    EXPECT_EQ(screen_text(1, 20, 28), "Press [ANY KEY] to Continue:");
}

struct TitleCase {
    const char* month_file;
    const char* year_text;
    const char* title_before;
    std::string title;
    int column;
};

// The column is 40 less half the title's length, rounded down: 16 and 17 characters both give 32,
// and an empty title gives 40. The month comes from TAMBLE.TIM, not from the session's date, and a
// number outside 1 to 12 leaves the earlier title standing.
TEST_F(ScoreScreensTest, TheTitleIsCentredAndAnUnknownMonthKeepsTheLastOne) {
    const TitleCase cases[] = {
        {"5\r\n", "20261234", "", "for May 20261234", 32},    // 16 characters
        {"5\r\n", "202612345", "", "for May 202612345", 32},  // 17 characters
        {"9\r\n", "2026", "", "for September 2026", 31},
        {"13\r\n", "2026", "", "", 40},
        {"0\r\n", "2026", "for July 2026", "for July 2026", 34},
        {"12\r\n", "2026123456789012345", "", "for December 20261234567890123", 25},  // cut to 30
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(c.month_file);
        write_file("TAMBLE.TIM", c.month_file);
        session.year_text = c.year_text;
        session.high_score_title = c.title_before;
        type(" ");
        // Drops what was sent earlier, so the search below sees this case's screen alone.
        take_sent();
        show_high_scores();
        EXPECT_EQ(session.high_score_title, c.title);
        EXPECT_NE(take_sent().find(at(c.column, 3) + back(1) + fore(15) + c.title + at(1, 8)),
                  std::string::npos);
    }
}

TEST_F(ScoreScreensTest, AnUnreadableMonthFileEndsTheProgram) {
    std::remove("TAMBLE.TIM");
    EXPECT_EQ(run_to_end([] { show_high_scores(); }), 2);
    write_file("TAMBLE.TIM", "May\r\n");
    // The first run has ended the program, so the process state is reset and test mode switched on
    // again before the second run.
    process_reset();
    process_set_test_mode(true);
    EXPECT_EQ(run_to_end([] { show_high_scores(); }), 106);
}

TEST_F(ScoreScreensTest, LimitBustersStandOldestFirstWithTheNewestOnRowFourteen) {
    session.winners = default_winners("  N/A");
    // Eleven records for ten places: each new one enters at place 1 and pushes the others down, so
    // Buster 1 drops off the end.
    for (int i = 1; i <= 11; ++i) {
        session.player_name = "Buster " + std::to_string(i);
        session.bankroll = 1000000000 + i;
        session.date_text = std::to_string(i) + "-1-2026";
        record_limit_buster();
    }
    EXPECT_EQ(session.winners[1].name, "Buster 11");
    EXPECT_EQ(session.winners[10].name, "Buster 2");
    EXPECT_EQ(read_file("TAMBLE.WIN").substr(0, 34), "Buster 11\r\n1000000011\r\n11-1-2026\r\n");
    type(" ");
    take_sent();
    show_limit_busters();
    EXPECT_EQ(screen_text(1, 1, 40), "Tamble Limit Busters and Overall Scorers");
    EXPECT_EQ(screen_cell(1, 1).attr, 0x0B);
    EXPECT_EQ(screen_row_text(3).substr(0, 72),
              "Name                         Highest Score                  Date of Game");
    EXPECT_EQ(screen_cell(1, 3).attr, 0x09);
    EXPECT_EQ(screen_row_text(4).substr(0, 73), std::string(72, '-') + " ");
    // The screen runs opposite to the list: place n stands on row 15 - n, so place 10 is on row 5
    // and place 1 on row 14.
    EXPECT_EQ(screen_text(1, 5, 8), "Buster 2");
    EXPECT_EQ(screen_text(30, 5, 15), "$1,000,000,002 ");
    EXPECT_EQ(screen_cell(30, 5).attr, 0x0A);
    // The dollar sign and the digits after it differ in colour, so both cells are checked.
    EXPECT_EQ(screen_cell(31, 5).attr, 0x0F);
    EXPECT_EQ(screen_text(63, 5, 9), "2-1-2026 ");
    EXPECT_EQ(screen_cell(63, 5).attr, 0x0A);
    EXPECT_EQ(screen_text(1, 14, 9), "Buster 11");
    EXPECT_EQ(screen_text(63, 14, 9), "11-1-2026");
    // The ten entries fill rows 5 to 14, and a blank row parts them from the prompt.
    EXPECT_EQ(screen_row_text(15).substr(0, 10), std::string(10, ' '));
    EXPECT_EQ(screen_text(1, 16, 28), "Press [ANY KEY] to Continue:");
}

}  // namespace
