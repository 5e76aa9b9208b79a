#pragma once
// A headless console with keys pushed into the keyboard queue, a fresh set of answers, and a
// scratch directory as the current directory, so that tambleset's files land nowhere else.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/process.h"
#include "setup/setup_answers.h"

class SetupFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        screen_reset();
        keyboard_clear();
        reset_setup_answers();
        process_reset();
        process_set_test_mode(true);
        old_dir_ = std::filesystem::current_path();
        std::random_device random;
        dir_ = std::filesystem::temp_directory_path() /
               ("tambleset-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        keyboard_clear();
        std::filesystem::current_path(old_dir_);
        std::filesystem::remove_all(dir_);
    }

    // Runs `body` and gives the exit code it ended the program with, -1 if it returned.
    template <typename Body>
    static int exit_code_of(Body body) {
        try {
            body();
        } catch (const ProgramEnded& ended) {
            return ended.code;
        }
        return -1;
    }

    void write_file(const std::string& name, std::string_view contents) const {
        std::ofstream(dir_ / name, std::ios::binary) << contents;
    }
    std::string read_file(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

    std::filesystem::path dir_;

  private:
    std::filesystem::path old_dir_;
};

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
