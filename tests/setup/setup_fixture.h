#pragma once
// The platform's clean test setting (headless console, keys pushed into the keyboard queue, a
// scratch directory as the current directory) and a fresh set of answers.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/process.h"
#include "setup/setup_answers.h"
#include "tests/support/platform_env.h"

class SetupFixture : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        reset_setup_answers();
    }
    void TearDown() override {
        keyboard_clear();
        PlatformTest::TearDown();
    }

    bool exists(const std::string& name) const { return std::filesystem::exists(dir + "/" + name); }
    bool dir_is_empty() const { return std::filesystem::is_empty(dir); }
};

// The answers of the example run: AAA, BBB, CCC DDD, port 2, colour, RemoteAccess, 3 games,
// $500, bonus values 10 to 50 and 100.
inline SetupAnswers example_setup_answers() {
    SetupAnswers answers;
    answers.first_name_line = "SYSOPFIRST AAA";
    answers.last_name_line = "SYSOPLAST BBB";
    answers.bbs_name_line = "BBSNAME CCC DDD";
    answers.bbs_type_line = "BBSTYPE QUICK";
    answers.com_port_line = "COMPORT 2";
    answers.mono_line = ";MONO";
    answers.plays_per_day = 3;
    answers.starting_cash = 500;
    answers.bonus_card_values = {10, 20, 30, 40, 50, 100};
    return answers;
}

// A run of text on the screen in one colour on black: what the screen tests compare.
struct ScreenText {
    int column;
    int row;
    std::string_view text;
    int fore;
};

inline std::string screen_cells(int column, int row, std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        text += static_cast<char>(screen_cell(column + static_cast<int>(i), row).ch);
    }
    return text;
}

inline void expect_screen_text(const ScreenText& item) {
    SCOPED_TRACE(testing::Message()
                 << "\"" << item.text << "\" at " << item.column << "," << item.row);
    EXPECT_EQ(screen_cells(item.column, item.row, item.text.size()), item.text);
    for (std::size_t i = 0; i < item.text.size(); ++i) {
        const ScreenCell& cell = screen_cell(item.column + static_cast<int>(i), item.row);
        EXPECT_EQ(cell.attr, item.fore) << "attribute of cell " << i;
    }
}

// The rest of a row from `column` on holds only blanks.
inline void expect_blank_from(int column, int row) {
    EXPECT_EQ(screen_cells(column, row, static_cast<std::size_t>(SCREEN_COLUMNS - column + 1)),
              std::string(static_cast<std::size_t>(SCREEN_COLUMNS - column + 1), ' '))
        << "row " << row << " from column " << column;
}
