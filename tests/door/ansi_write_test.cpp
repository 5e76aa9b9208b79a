/*
 * Feeds byte strings to the interpreter and compares the glyphs, attributes and cursor left on the
 * screen with expected values, or with those of the same bytes split differently. An unfinished
 * sequence, bold and the saved colours outlive a call to ansi_write(), so SetUp() resets both the
 * screen and the interpreter, and each table case does so again. A case then sets its scene,
 * writes its bytes and reads the screen back. Glyphs written after a sequence serve as probes:
 * their position shows whether any of the sequence leaked out as text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/ansi.h"
#include "platform/clock.h"
#include "platform/console/screen.h"
#include "platform/speaker.h"

namespace {

class AnsiWriteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clock_set_manual(2026, 3, 7, 12, 0, 0);
        screen_reset();
        ansi_state_reset();
        speaker_record_start();
    }
};

struct Colours {
    int fore;  // including the blink bit
    int back;
};

Colours colours() {
    return {screen_fore(), screen_back()};
}

// Splits an attribute into the form screen_fore() and screen_back() use, so one expected pair
// serves both. Blink stays in place as 128: 0x84 gives fore 4 + 128 and back 0.
Colours cell_colours(int column, int row) {
    const std::uint8_t attr = screen_cell(column, row).attr;
    return {(attr & 0x0F) | (attr & 0x80), (attr >> 4) & 0x07};
}

struct ColourCase {
    const char* name;
    std::string before;  // sets the scene
    std::string bytes;
    int fore;
    int back;
};

TEST_F(AnsiWriteTest, GraphicsParametersSetTheColoursAsScreenFilesExpect) {
    // Sequences count red as 1 and blue as 4, the screen the other way round, so 31 gives 4 and 44
    // gives 1. Bold adds 8 and lasts until a 0: 32 after an earlier 1 gives 2 + 8 = 10. ESC[m and
    // unknown parameters brighten as 1 does, so colour 3 becomes 11.
    const std::vector<ColourCase> cases = {
        {"bold yellow", "", "\x1b[1;33m", 14, 0},
        {"reset after bold yellow", "\x1b[1;33m", "\x1b[0m", 7, 0},
        {"background only", "\x1b[0;31m", "\x1b[44m", 4, 1},
        {"reset with a background", "\x1b[1;31;42m", "\x1b[0;44m", 7, 1},
        {"blinking red", "", "\x1b[5;31m", 4 + 128, 0},
        {"bold persists into a later colour", "\x1b[1m", "\x1b[32m", 10, 0},
        {"ESC[1m brightens the current colour", "\x1b[0;31m", "\x1b[1m", 12, 0},
        {"ESC[m brightens too", "\x1b[0;34m", "\x1b[m", 9, 0},
        {"unknown parameters only brighten", "\x1b[0;36m", "\x1b[99;7m", 11, 0},
        {"reset keeps bold set after it", "\x1b[0;34m", "\x1b[0;1m", 15, 0},
        {"reset with a foreground clears the background", "\x1b[44m", "\x1b[0;35m", 5, 0},
        {"reset then blink", "\x1b[0;32m", "\x1b[0;5m", 7 + 128, 0},
        {"normal after bold needs a reset", "\x1b[1;31m", "\x1b[0;31m", 4, 0},
        {"an escape inside a sequence keeps what was collected", "", "\x1b[1;\x1b[33m", 14, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screen_reset();
        ansi_state_reset();
        ansi_write(c.before);
        ansi_write(c.bytes + "X");
        EXPECT_EQ(colours().fore, c.fore);
        EXPECT_EQ(colours().back, c.back);
        EXPECT_EQ(cell_colours(1, 1).fore, c.fore);
        EXPECT_EQ(cell_colours(1, 1).back, c.back);
        // None of these sequences moves the cursor, so an X anywhere else means part of one was
        // shown.
        EXPECT_EQ(screen_cell(1, 1).ch, 'X');
    }
}

struct MoveCase {
    const char* name;
    int start_column, start_row;
    std::string bytes;
    int column, row;
};

TEST_F(AnsiWriteTest, CursorMovesStayOnTheScreen) {
    // A move that would cross an edge is dropped, not shortened: three left from column 2 stays at
    // 2. A missing count is 1, but a written 0 moves nothing. In "123;4" the row is read as 12 and
    // the column ends up 1, as if it were missing. Tabs go to multiples of 8, so column 8 goes on
    // to 16.
    const std::vector<MoveCase> cases = {
        {"row and column", 1, 1, "\x1b[10;5H", 5, 10},
        {"f is the same as H", 1, 1, "\x1b[3;70f", 70, 3},
        {"home", 40, 12, "\x1b[H", 1, 1},
        {"missing row", 40, 12, "\x1b[;7H", 7, 1},
        {"missing column", 40, 12, "\x1b[5H", 1, 5},
        {"off the screen: no move", 40, 12, "\x1b[30;90H", 40, 12},
        {"three digits read as two", 40, 12, "\x1b[123;4H", 1, 12},
        {"right", 10, 5, "\x1b[5C", 15, 5},
        {"right at column 80", 80, 5, "\x1b[C", 80, 5},
        {"left past column 1", 2, 5, "\x1b[3D", 2, 5},
        {"left", 9, 5, "\x1b[D", 8, 5},
        {"up", 9, 5, "\x1b[2A", 9, 3},
        {"up past row 1", 9, 1, "\x1b[A", 9, 1},
        {"down", 9, 5, "\x1b[10B", 9, 15},
        {"down past row 25", 9, 25, "\x1b[B", 9, 25},
        {"huge count", 9, 5, "\x1b[999999C", 9, 5},
        {"zero count", 9, 5, "\x1b[0A", 9, 5},
        {"restore before any save", 9, 5, "\x1b[u", 9, 5},
        {"save and restore", 9, 5, "\x1b[s\x1b[20;30H\x1b[u", 9, 5},
        {"clear screen homes", 9, 5, "\x1b[2J", 1, 1},
        {"form feed homes", 9, 5, "\x0c", 1, 1},
        {"tab at column 1", 1, 5, "\t", 8, 5},
        {"tab at column 8", 8, 5, "\t", 16, 5},
        {"carriage return inside a sequence abandons it", 9, 5, "\x1b[5\rC", 10, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screen_reset();
        ansi_state_reset();
        screen_goto(c.start_column, c.start_row);
        ansi_write(c.bytes);
        EXPECT_EQ(screen_where_x(), c.column);
        EXPECT_EQ(screen_where_y(), c.row);
    }
}

TEST_F(AnsiWriteTest, TabWritesSpaces) {
    ansi_write("abcdefghij");
    screen_goto(1, 1);
    ansi_write("\t");
    // The tab goes from column 1 to column 8 and blanks the seven cells it passes, a to g; the h
    // under the cursor stays.
    EXPECT_EQ(screen_row_text(1).substr(0, 10), "       hij");
}

TEST_F(AnsiWriteTest, ClearingSequences) {
    ansi_write("one\r\ntwo");
    // Clearing starts at the cursor's own cell, column 2, so the "o" before it and the row below
    // survive.
    ansi_write("\x1b[1;2H\x1b[K");
    EXPECT_EQ(screen_row_text(1).substr(0, 3), "o  ");
    EXPECT_EQ(screen_row_text(2).substr(0, 3), "two");
    ansi_write("\x1b[2J");
    EXPECT_EQ(screen_row_text(2).substr(0, 3), "   ");
    // The cursor is home after ESC[2J, so "again" stands in row 1 and the check below can see the
    // form feed wipe it.
    ansi_write("again\x0c");
    EXPECT_EQ(screen_row_text(1).substr(0, 5), "     ");
}

TEST_F(AnsiWriteTest, EscapeNotFollowedByBracketShowsItsGlyphAndDropsTheCharacter) {
    ansi_write("\x1b[1;33m\x1bxY");
    EXPECT_EQ(screen_cell(1, 1).ch, 27);
    EXPECT_EQ(screen_cell(2, 1).ch, 'Y');
    // The abandoned sequence also cleared bold: a later colour is not bright.
    ansi_write("\x1b[31mZ");
    // With bold still set, 31 would give 4 + 8 = 12.
    EXPECT_EQ(cell_colours(3, 1).fore, 4);
}

TEST_F(AnsiWriteTest, CarriageReturnInsideASequenceIsNotShown) {
    screen_goto(9, 5);
    ansi_write("\x1b[12\rok");
    // The carriage return only ends the sequence; obeyed as a cursor move, it would put the "o" in
    // column 1.
    EXPECT_EQ(screen_cell(9, 5).ch, 'o');
    EXPECT_EQ(screen_where_x(), 11);
}

// The whole screen and cursor, to compare two ways of writing the same bytes.
std::string snapshot() {
    // Two bytes a cell, 4000 for the 25 rows, then the cursor. The interpreter's own state is not
    // included, so a difference there shows only once it affects the screen.
    std::string s;
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) {
            s += static_cast<char>(screen_cell(column, row).ch);
            s += static_cast<char>(screen_cell(column, row).attr);
        }
    return s + std::to_string(screen_where_x()) + "," + std::to_string(screen_where_y());
}

TEST_F(AnsiWriteTest, ASequenceSplitAnywhereWorksAsInOnePiece) {
    const std::string bytes =
        "\x1b[1;33mA\x1b[10;5HB\x1b[0;44mC\x1b[2AD\x1b[s\x1b[;7HE\x1b[uF\x1bxG\x1b[5;31mH";
    ansi_write(bytes);
    const std::string whole = snapshot();
    for (std::size_t split = 1; split < bytes.size(); ++split) {
        // Starting at split makes the middle piece empty, which covers cuts into two and checks
        // that an empty write changes nothing.
        for (std::size_t second = split; second < bytes.size(); second += 5) {
            SCOPED_TRACE("split at " + std::to_string(split) + " and " + std::to_string(second));
            screen_reset();
            ansi_state_reset();
            ansi_write(bytes.substr(0, split));
            ansi_write(bytes.substr(split, second - split));
            ansi_write(bytes.substr(second));
            // Stops at the first difference, as one fault could otherwise fail at a great many
            // cuts.
            ASSERT_EQ(snapshot(), whole);
        }
    }
    screen_reset();
    ansi_state_reset();
    for (const char c : bytes)
        ansi_write(std::string(1, c));
    EXPECT_EQ(snapshot(), whole);
}

TEST_F(AnsiWriteTest, BadInputHasDefinedResults) {
    // A sequence of 300 characters is cut at 255 and still ends at its terminator.
    ansi_write("\x1b[" + std::string(300, '9') + "H");
    EXPECT_FALSE(ansi_state.in_sequence);
    // Row 99 is off the screen, so the cursor stays, and none of the nines was shown.
    EXPECT_EQ(screen_where_x(), 1);
    // Without a terminator the sequence stays open across calls while its text stops growing at
    // the limit. The "m" of the next write still ends it, and the R lands at home.
    ansi_write("\x1b[" + std::string(400, ';'));
    EXPECT_TRUE(ansi_state.in_sequence);
    EXPECT_EQ(ansi_state.sequence_text.size(), ANSI_SEQUENCE_LENGTH);
    ansi_write("31mR");
    EXPECT_EQ(screen_cell(1, 1).ch, 'R');
    // Every byte value, several times over, in and out of sequences.
    std::string garbage;
    for (int round = 0; round < 4; ++round)
        for (int b = 0; b < 256; ++b)
            garbage += static_cast<char>((b * 37 + round * 11) & 0xFF);
    ansi_write(garbage);
    EXPECT_GE(screen_where_x(), 1);
    EXPECT_LE(screen_where_x(), 80);
}

TEST_F(AnsiWriteTest, ResetClearsTheSequenceAndWritesTheBanner) {
    ansi_write("\x1b[1;5;3");
    ansi_reset();
    EXPECT_FALSE(ansi_state.in_sequence);
    EXPECT_FALSE(ansi_state.bold);
    EXPECT_FALSE(ansi_state.blink);
    EXPECT_TRUE(ansi_state.sequence_text.empty());
    // Unlike ansi_state_reset(), ansi_reset() writes to the screen. The banner appears whole only
    // if the open sequence is dropped first; otherwise its first characters would be taken into
    // it.
    EXPECT_EQ(screen_row_text(1).substr(0, 36), " ANSI-BBS driver routines installed.");
}

}  // namespace
