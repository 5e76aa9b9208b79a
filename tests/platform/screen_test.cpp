/*
 * Tests the text screen by drawing on it and then reading back cells, attributes and the cursor.
 * The screen is global state, so the fixture resets it before each test. Positions count from 1,
 * column first, and an attribute byte holds the background in its high half and the foreground in
 * its low half.
 */
#include <gtest/gtest.h>

#include "platform/console/screen.h"

namespace {

class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override { screen_reset(); }
};

TEST_F(ScreenTest, WritesWrapAfterColumn80AndBackspaceDoesNotErase) {
    // Two columns are left on the row, so "a" and "b" fill 79 and 80 and "c" goes to column 1 of
    // row 2.
    screen_goto(79, 1);
    screen_write("abc");
    EXPECT_EQ(screen_cell(79, 1).ch, 'a');
    EXPECT_EQ(screen_cell(80, 1).ch, 'b');
    EXPECT_EQ(screen_cell(1, 2).ch, 'c');
    screen_write("\x08");
    EXPECT_EQ(screen_where_x(), 1);
    EXPECT_EQ(screen_cell(1, 2).ch, 'c');
    screen_write("\x08");  // at the window's left edge: stays
    EXPECT_EQ(screen_where_x(), 1);
}

TEST_F(ScreenTest, LineFeedAtWindowBottomScrollsOnlyTheWindow) {
    screen_goto(1, 25);
    screen_write("status");
    // The window is set after row 25 is written, which keeps that row out of the scroll. The line
    // feed on row 24 then moves "last" up to row 23.
    screen_window(1, 1, 80, 24);
    screen_write("top");
    screen_goto(1, 24);
    screen_write("last\r\nnew");
    EXPECT_EQ(screen_row_text(1).substr(0, 3), std::string(3, ' '));
    EXPECT_EQ(screen_row_text(23).substr(0, 4), "last");
    EXPECT_EQ(screen_row_text(24).substr(0, 3), "new");
    EXPECT_EQ(screen_row_text(25).substr(0, 6), "status");
}

TEST_F(ScreenTest, GotoOutsideTheWindowLeavesTheCursor) {
    screen_window(1, 1, 80, 24);
    screen_goto(5, 10);
    screen_goto(1, 25);
    EXPECT_EQ(screen_where_x(), 5);
    EXPECT_EQ(screen_where_y(), 10);
    screen_goto(81, 1);
    EXPECT_EQ(screen_where_x(), 5);
}

TEST_F(ScreenTest, ColoursAndBlinkMakeTheAttribute) {
    screen_text_color(14);
    screen_text_background(1);
    screen_write("x");
    // Background 1 and foreground 14 give 0x10 + 0x0E. Adding 128 to a colour sets the blink bit,
    // so the next one is 0x80 + 0x10 + 0x04 = 0x94.
    EXPECT_EQ(screen_cell(1, 1).attr, 0x1E);
    screen_text_color(4 + 128);
    screen_write("y");
    EXPECT_EQ(screen_cell(2, 1).attr, 0x94);
    EXPECT_EQ(screen_fore(), 4 + 128);
}

TEST_F(ScreenTest, ClearWindowAndEndOfLineUseTheCurrentColours) {
    screen_write("hello world");
    screen_goto(6, 1);
    // Only the background changes; the foreground is still the 7 set by the reset, hence 0x47 in
    // the cleared cells.
    screen_text_background(4);
    screen_clear_eol();
    EXPECT_EQ(screen_row_text(1).substr(0, 6), "hello ");
    EXPECT_EQ(screen_cell(7, 1).attr, 0x47);
    screen_clear_window();
    EXPECT_EQ(screen_cell(1, 1), (ScreenCell{' ', 0x47}));
    EXPECT_EQ(screen_where_x(), 1);
}

TEST_F(ScreenTest, SaveAndRestoreTheFirst4000BytesAndTheCursor) {
    screen_write("saved");
    SavedScreen saved;
    screen_save(saved);
    // Each cell is saved as its character followed by its attribute, so 80 x 25 cells take the
    // 4000 bytes.
    EXPECT_EQ(saved.bytes[0], 's');
    EXPECT_EQ(saved.bytes[1], 0x07);
    screen_clear_window();
    screen_goto(10, 10);
    screen_restore(saved);
    EXPECT_EQ(screen_row_text(1).substr(0, 5), "saved");
    EXPECT_EQ(screen_where_x(), 6);
    EXPECT_EQ(screen_where_y(), 1);
}

// Colours asked for but not shown go with their cells through a scroll and a save, and a colour
// that is shown is asked for too.
TEST_F(ScreenTest, AskedColoursGoWithTheirCellsAndShowNothing) {
    screen_window(1, 1, 80, 24);
    screen_ask_color(14);
    screen_ask_background(1);
    screen_goto(1, 24);
    screen_write("x");
    EXPECT_EQ(screen_cell(1, 24), (ScreenCell{'x', 0x07}));
    EXPECT_EQ(screen_asked_attr(1, 24), 0x1E);
    screen_write("\r\n");
    EXPECT_EQ(screen_asked_attr(1, 23), 0x1E);
    EXPECT_EQ(screen_asked_attr(1, 24), 0x1E);  // the new line is blank in the asked colours
    SavedScreen saved;
    screen_save(saved);
    screen_text_color(4);
    screen_text_background(0);
    // The plain colour calls replace the asked colours too, so this clear leaves 0x04 behind, and
    // the 0x1E seen after the restore can only come from the saved copy.
    screen_clear_window();
    EXPECT_EQ(screen_asked_attr(1, 23), 0x04);
    screen_restore(saved);
    EXPECT_EQ(screen_cell(1, 23), (ScreenCell{'x', 0x07}));
    EXPECT_EQ(screen_asked_attr(1, 23), 0x1E);
}

TEST_F(ScreenTest, TheEightByEightModeHasFiftyRows) {
    screen_set_mode(ScreenMode::Font8x8);
    EXPECT_EQ(screen.rows, 50);
    // Row 50 is reachable only if the mode change has also widened the window, since a target
    // outside it is ignored.
    screen_goto(1, 50);
    EXPECT_EQ(screen_where_y(), 50);
    screen_set_mode(ScreenMode::Color80x25);
    EXPECT_EQ(screen.rows, 25);
}

}  // namespace
