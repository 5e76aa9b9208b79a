// The shipped screen files, rendered through the local interpreter: each stays on one screen
// without scrolling or a page prompt, and leaves free every place where the game writes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "door/ansi.h"
#include "platform/clock.h"
#include "platform/console/screen.h"
#include "tests/support/test_paths.h"
#include "tests/support/whole_file.h"

namespace {

std::string read_data(const std::string& name) {
    return read_whole_file(source_dir() / "data" / name);
}

constexpr char CONTROL_Z = 26;
constexpr std::uint8_t VERTICAL = 0xB3, HORIZONTAL = 0xC4;

class ArtTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clock_set_manual(2026, 3, 7, 12, 0, 0);
        screen_reset();
        ansi_state_reset();
    }
    // Renders a screen file as the door shows it locally, checking what every screen file must
    // be: one screen, ended by control-Z, without control characters a terminal might act on.
    void render(const std::string& name) {
        const std::string contents = read_data(name);
        ASSERT_FALSE(contents.empty()) << name << " is missing from " << (source_dir() / "data");
        const std::size_t end = contents.find(CONTROL_Z);
        ASSERT_NE(end, std::string::npos) << name << " has no control-Z";
        const std::string body = contents.substr(0, end);
        int line_feeds = 0;
        for (const char c : body) {
            const auto code = static_cast<std::uint8_t>(c);
            if (c == '\n') ++line_feeds;
            EXPECT_TRUE(code >= 32 || c == 27 || c == '\r' || c == '\n')
                << name << " holds control character " << int{code};
        }
        EXPECT_LT(line_feeds, 23) << name << " would bring up the page prompt";
        ansi_write(body);
        EXPECT_FALSE(ansi_state.in_sequence) << name << " ends inside a sequence";
        EXPECT_EQ(screen_row_text(25), std::string(80, ' ')) << name << " reaches row 25";
        EXPECT_EQ(screen_fore(), 7) << name << " leaves its colours set";
        EXPECT_EQ(screen_back(), 0);
    }
};

int back_of(int column, int row) {
    return (screen_cell(column, row).attr >> 4) & 0x07;
}

// A field the game writes: blank cells on the given background.
void expect_free(int column, int row, int width, int back, const char* what) {
    for (int x = column; x < column + width; ++x) {
        SCOPED_TRACE(testing::Message() << what << " at column " << x << ", row " << row);
        EXPECT_EQ(screen_cell(x, row).ch, ' ');
        EXPECT_EQ(back_of(x, row), back);
    }
}

// A label ends just before a field: one of the three cells in front of it is used.
void expect_label_before(int column, int row) {
    bool found = false;
    for (int x = column - 3; x < column; ++x)
        found = found || screen_cell(x, row).ch != ' ';
    EXPECT_TRUE(found) << "no label before (" << column << ", " << row << ")";
}

// A 5 x 3 card place with its top-left at (column, row), framed on all four sides.
void expect_card_place(int column, int row) {
    SCOPED_TRACE("card place at (" + std::to_string(column) + ", " + std::to_string(row) + ")");
    for (int y = row; y < row + 3; ++y) {
        EXPECT_EQ(screen_cell(column - 1, y).ch, VERTICAL);
        EXPECT_EQ(screen_cell(column + 5, y).ch, VERTICAL);
        for (int x = column; x < column + 5; ++x) {
            EXPECT_NE(screen_cell(x, y).ch, VERTICAL);
            EXPECT_NE(screen_cell(x, y).ch, HORIZONTAL);
        }
    }
    for (int x = column; x < column + 5; ++x) {
        EXPECT_EQ(screen_cell(x, row - 1).ch, HORIZONTAL);
        EXPECT_EQ(screen_cell(x, row + 3).ch, HORIZONTAL);
    }
}

TEST_F(ArtTest, GameBoardLeavesTheGamesPlacesFree) {
    render("TBBOARD.ANS");
    expect_free(1, 1, 11, 1, "door name");
    for (int x = 12; x <= 80; ++x)
        EXPECT_EQ(back_of(x, 1), 1) << "name bar at column " << x;
    const std::vector<std::pair<int, std::vector<int>>> rows = {
        {12, {20, 26, 32, 38}}, {8, {20, 26, 32}}, {4, {20, 26}}};
    for (const auto& [row, columns] : rows) {
        for (const int column : columns)
            expect_card_place(column, row);
        expect_card_place(10, row);  // the replacement card
    }
    struct Field {
        int column, row, width;
    };
    for (const Field f :
         {Field{58, 4, 14}, Field{66, 7, 3}, Field{66, 9, 2}, Field{69, 11, 3}, Field{72, 12, 3}}) {
        expect_free(f.column, f.row, f.width, 0, "status field");
        expect_label_before(f.column, f.row);
    }
    expect_free(1, 18, 80, 0, "message bar");
}

TEST_F(ArtTest, BonusBoardLeavesTheRoundsPlacesFree) {
    render("TBBONUS.ANS");
    for (const int column : {22, 28, 34, 40, 46, 52, 58})
        expect_card_place(column, 8);
    expect_card_place(13, 8);
    expect_free(42, 14, 7, 0, "bonus total");
    expect_free(42, 15, 13, 0, "bankroll");
    EXPECT_EQ(screen_cell(41, 14).ch, '$');
    EXPECT_EQ(screen_cell(41, 15).ch, '$');
    for (int row = 8; row <= 13; ++row) {
        expect_free(73, row, 6, 0, "bonus-card value");
        expect_label_before(73, row);
    }
    expect_free(1, 18, 80, 0, "message bar");
}

TEST_F(ArtTest, HighScoreScreenHasBlueRowsForTheTopTen) {
    render("TAMBHIGH.ANS");
    expect_free(25, 3, 30, 1, "title");
    for (int row = 8; row <= 17; ++row) {
        expect_free(18, row, 30, 1, "name");
        expect_free(49, row, 14, 1, "amount");
    }
    for (int row = 19; row <= 21; ++row)
        expect_free(1, row, 40, 0, "pause prompt");
}

TEST_F(ArtTest, TitleScreenLeavesTheInstructionsQuestionFree) {
    render("TBLOGO.ANS");
    for (int row = 21; row <= 23; ++row)
        expect_free(1, row, 80, 0, "instructions question");
}

TEST_F(ArtTest, RulesPagesFitOneScreenEach) {
    for (const char* name : {"TAMBLE1.DOC", "TAMBLE2.DOC"}) {
        SCOPED_TRACE(name);
        const std::string contents = read_data(name);
        ASSERT_FALSE(contents.empty());
        ASSERT_EQ(contents.back(), CONTROL_Z);
        const std::string text = contents.substr(0, contents.size() - 1);
        int lines = 0;
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find("\r\n", start);
            ASSERT_NE(end, std::string::npos) << "a line without CR LF";
            const std::string line = text.substr(start, end - start);
            EXPECT_LE(line.size(), 79u) << line;
            for (const char c : line)
                EXPECT_GE(static_cast<std::uint8_t>(c), 32) << line;
            ++lines;
            start = end + 2;
        }
        // With the pause prompt's empty line and prompt below, nothing scrolls.
        EXPECT_LE(lines, 21);
    }
}

}  // namespace
