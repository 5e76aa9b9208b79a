// The screen drawn as a caller's terminal reads it, for a run marked local on a terminal not
// known to be the sysop's: libvterm plays that terminal, one column per byte (CP437) or in
// UTF-8, and shows the text area without the sysop's status line.

#include "platform/console/caller_picture.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <string>

#include "platform/console/screen.h"

namespace {

class CallerPictureTest : public ::testing::Test {
  protected:
    void SetUp() override { screen_reset(); }
    void TearDown() override {
        if (vt_) vterm_free(vt_);
    }
    void show(const std::string& bytes, bool utf8) {
        if (!vt_) {
            vt_ = vterm_new(25, 80);
            vterm_set_utf8(vt_, utf8 ? 1 : 0);
            vscreen_ = vterm_obtain_screen(vt_);
            vterm_screen_reset(vscreen_, 1);
        }
        vterm_input_write(vt_, bytes.data(), bytes.size());
    }
    VTermScreenCell cell(int column, int row) const {
        VTermScreenCell c{};
        vterm_screen_get_cell(vscreen_, VTermPos{row - 1, column - 1}, &c);
        return c;
    }
    static void put(int column, int row, std::string_view text, std::uint8_t attr) {
        for (char c : text) {
            screen.cells[static_cast<std::size_t>((row - 1) * SCREEN_COLUMNS + column - 1)] = {
                static_cast<std::uint8_t>(c), attr};
            ++column;
        }
        ++screen.generation;
    }
    VTerm* vt_ = nullptr;
    VTermScreen* vscreen_ = nullptr;
};

TEST_F(CallerPictureTest, Cp437BytesWithAnsiColoursAndNoStatusLine) {
    put(1, 1, "\xC9\xCD\xBB", 0x1E);  // a box corner, yellow on blue
    put(5, 3, "\x03\xDB", 0x0C);
    put(1, 25, "JOHN SMITH   Tamble v1.7 - Node 1", 0x70);
    screen.cursor_column = 10;
    screen.cursor_row = 4;
    CallerPicture picture(TerminalProfile::cp437);
    const std::string bytes = picture.update(screen, 25);
    EXPECT_NE(bytes.find("\xC9\xCD\xBB"), std::string::npos);  // the PC's bytes, not UTF-8
    EXPECT_EQ(bytes.find("\xE2\x95"), std::string::npos);
    EXPECT_EQ(bytes.find("Node"), std::string::npos);  // the sysop's status line stays off
    show(bytes, false);
    // One column per byte, as a PC terminal shows them (libvterm's 8-bit set drops the top bit).
    EXPECT_EQ(cell(1, 1).chars[0] | 0x80u, 0xC9u);
    EXPECT_EQ(cell(3, 1).chars[0] | 0x80u, 0xBBu);
    EXPECT_EQ(cell(4, 1).chars[0], 0u);
    EXPECT_NE(bytes.find("\x03\xDB"), std::string::npos);
    const VTermScreenCell corner = cell(1, 1);
    ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&corner.fg));
    EXPECT_EQ(corner.fg.indexed.idx, 3);  // yellow is bold brown
    EXPECT_EQ(corner.attrs.bold, 1u);
    EXPECT_EQ(corner.bg.indexed.idx, 4);  // blue
    EXPECT_EQ(cell(1, 25).chars[0], 0u);
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
    EXPECT_EQ(cursor.row, 3);
    EXPECT_EQ(cursor.col, 9);

    // Only what changed goes the next time; nothing at all when nothing changed.
    put(2, 2, "x", 0x07);
    const std::string changed = picture.update(screen, 25);
    EXPECT_EQ(changed, "\x1b[2;2H\x1b[0;37;40mx\x1b[4;10H");
    EXPECT_EQ(picture.update(screen, 25), "");
}

TEST_F(CallerPictureTest, Utf8ProfileAndControlBytesNeverSentAsControls) {
    put(1, 1, "\xC9\x07\x08\x0C\x1B\xDB", 0x07);
    CallerPicture picture(TerminalProfile::utf8);
    const std::string bytes = picture.update(screen, 0);
    show(bytes, true);
    EXPECT_EQ(cell(1, 1).chars[0], U'\u2554');
    for (int column = 2; column <= 5; ++column)
        EXPECT_EQ(cell(column, 1).chars[0], 0u) << column;  // blank, and nothing moved
    EXPECT_EQ(cell(6, 1).chars[0], U'\u2588');
}

TEST_F(CallerPictureTest, TheTerminalsBottomRightCellIsNeverWritten) {
    put(80, 24, "Z", 0x07);
    put(79, 24, "Y", 0x07);
    CallerPicture picture(TerminalProfile::cp437);
    const std::string bytes = picture.update(screen, 24);
    EXPECT_NE(bytes.find('Y'), std::string::npos);
    EXPECT_EQ(bytes.find('Z'), std::string::npos);
}

}  // namespace
