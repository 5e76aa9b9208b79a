/*
 * Checks the elapsed-time arithmetic and the clock text as plain functions first, then the whole
 * bottom row as door_update_status draws it. For the row, the fixture grants 30 minutes from
 * 12:00:00; a test moves the clock on, refreshes, and reads row 25 back. The refresh also ends the
 * call when the time is up, so that test goes through run_to_end.
 */
#include "tests/door/watchdog_fixture.h"

namespace {

struct ElapsedCase {
    int h0, m0, s0, h1, m1, s1;
    std::int32_t hours, minutes, seconds;
};

TEST(DoorElapsed, SplitsTheTimeSinceStartUp) {
    // From 23:50:00 to 00:10:00 the plain difference is -85200 seconds; a day of 86400 added gives
    // 1200, the 20 minutes expected. One second back stays at -1, so the day must not be added to
    // every negative difference.
    const ElapsedCase cases[] = {
        {12, 0, 0, 12, 0, 0, 0, 0, 0},      {12, 0, 0, 12, 10, 0, 0, 10, 0},
        {12, 0, 30, 12, 1, 0, 0, 0, 30},    {12, 0, 0, 13, 30, 15, 1, 30, 15},
        {23, 50, 0, 0, 10, 0, 0, 20, 0},     // across midnight
        {23, 59, 59, 23, 59, 58, 0, 0, -1},  // a clock set back: a negative d stays as it is
        {12, 5, 0, 12, 3, 30, 0, 0, -30},
    };
    for (const ElapsedCase& c : cases) {
        const Elapsed e = door_elapsed(c.h0, c.m0, c.s0, c.h1, c.m1, c.s1);
        EXPECT_EQ(e.hours, c.hours) << c.h0 << ":" << c.m0 << " -> " << c.h1 << ":" << c.m1;
        EXPECT_EQ(e.minutes, c.minutes) << c.h0 << ":" << c.m0 << " -> " << c.h1 << ":" << c.m1;
        EXPECT_EQ(e.seconds, c.seconds) << c.h0 << ":" << c.m0 << " -> " << c.h1 << ":" << c.m1;
    }
}

// Minutes and seconds left as a clock shows them, where the design read "29:60" and "9:5".
TEST(StatusTimeText, ShowsTheTimeLeftAsAClock) {
    struct Case {
        std::int16_t time_left, adjust;
        Elapsed elapsed;
        const char* text;
    };
    // The time left is time_left plus adjust minus elapsed: 90 - 2 minutes less 1:00:01 is 27:59.
    // Minutes are not padded, seconds take two digits, and three blanks follow.
    const Case cases[] = {
        {30, 0, {0, 0, 0}, "30:00   "},  {30, 0, {0, 10, 0}, "20:00   "},
        {30, 0, {0, 10, 1}, "19:59   "}, {30, 0, {0, 20, 55}, "9:05   "},
        {30, 4, {0, 0, 0}, "34:00   "},  {30, 0, {0, 29, 59}, "0:01   "},
        {90, -2, {1, 0, 1}, "27:59   "}, {30, 0, {0, 0, 56}, "29:04   "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(status_time_text(c.time_left, c.adjust, c.elapsed), c.text) << c.text;
}

class StatusLineTest : public WatchdogTest {};

TEST_F(StatusLineTest, FirstRefreshDrawsNameTitleAndTimeInTheStatusColours) {
    remote_caller();
    screen_goto(5, 7);
    local_set_fore(14);
    local_set_back(1);
    advance_minutes(10);
    door_update_status();

    const std::string row = screen_row_text(25);
    EXPECT_EQ(row.substr(0, 9), "JANE DOE ");
    const std::string title = "Your Door Name - Node 1";
    // The title is centred: its 23 characters give index 40 - 11 - 1 = 28, which is column 29.
    EXPECT_EQ(row.substr(40 - title.size() / 2 - 1, title.size()), title);
    EXPECT_EQ(status_time(), "20:00     ");
    for (int column : {1, 30, 70, 80})
        EXPECT_EQ(screen_cell(column, 25).attr, 0x70) << column;
    EXPECT_TRUE(status_line.drawn);
    // The game's colours, text area and cursor are back; the caller saw nothing.
    EXPECT_EQ(terminal.local_fore, 14);
    EXPECT_EQ(terminal.local_back, 1);
    // Background 1 in the high four bits and foreground 14 in the low four make 0x1E.
    EXPECT_EQ(screen.attr, 0x1E);
    EXPECT_EQ(screen.window_bottom, 24);
    EXPECT_EQ(screen_where_x(), 5);
    EXPECT_EQ(screen_where_y(), 7);
    EXPECT_EQ(screen.cursor_shape, CursorShape::Underline);
    EXPECT_EQ(fake_port.sent, "");
}

TEST_F(StatusLineTest, LaterRefreshesRewriteOnlyTheTime) {
    door_update_status();
    // Changed after the first drawing, so a refresh that painted the name again would show OTHER.
    door_info.user_first_name = "OTHER";
    advance_minutes(20, 55);
    door_update_status();
    EXPECT_EQ(screen_row_text(25).substr(0, 9), "JANE DOE ");
    EXPECT_EQ(status_time(), "9:05      ");  // the spaces wipe the wider 30:00
}

TEST_F(StatusLineTest, TimeLimitEndsTheCallOnBothSides) {
    remote_caller();
    advance_minutes(29, 59);
    door_update_status();  // 0:01 left: the call goes on
    // This second brings the elapsed time to exactly 30:00; the limit holds at zero left, not only
    // below it.
    advance_minutes(0, 1);
    EXPECT_EQ(door_minutes_left(), 0);
    EXPECT_EQ(run_to_end([] { door_update_status(); }), 0);
    EXPECT_EQ(fake_port.sent, "(*** Time limit exceeded ***)\r\n\r\n");
    // Written in the text area, not over the status row.
    EXPECT_NE(screen_row_text(1).find("(*** Time limit exceeded ***)"), std::string::npos);
    EXPECT_EQ(screen_row_text(25).substr(0, 8), "JANE DOE");
}

TEST_F(StatusLineTest, ACallStartedBeforeMidnightKeepsItsTime) {
    clock_set_manual(2026, 3, 7, 23, 50, 0);
    // The start time is a copy in door_info, so it has to be taken again after the clock is set.
    start_at(clock_time());
    advance_minutes(20);
    EXPECT_EQ(clock_time().hour, 0);
    EXPECT_EQ(door_minutes_left(), 10);
    door_update_status();
    EXPECT_EQ(status_time(), "10:00     ");
}

TEST_F(StatusLineTest, AHugeTimeNeverReachesTheLastColumn) {
    // A character in column 80 of the bottom row would scroll the whole screen up.
    door_info.time_left = 32000;
    screen_goto(1, 1);
    screen_write("top line");
    screen_goto(1, 1);
    door_update_status();
    EXPECT_EQ(screen_row_text(1).substr(0, 8), "top line");
    EXPECT_EQ(status_time(), "32000:00  ");
}

}  // namespace
