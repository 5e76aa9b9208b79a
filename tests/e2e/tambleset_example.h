#pragma once
// The example configuration run of tambleset, typed into a tmux pane, and the files it gives.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tambleset_tmux.h"

namespace tambleset_e2e {

inline constexpr std::string_view EXAMPLE_CTL =
    "SYSOPFIRST AAA\r\nSYSOPLAST BBB\r\nBBSNAME CCC DDD\r\nBBSTYPE QUICK\r\nCOMPORT 2\r\n"
    ";MONO\r\nSTATUS ON\r\nSTATFORE 15\r\nSTATBACK 1\r\nCOLOR1\r\n";
inline constexpr std::string_view EXAMPLE_CFG = "500\r\n3\r\n10\r\n20\r\n30\r\n40\r\n50\r\n100\r\n";
inline constexpr std::string_view MENU_TITLE = "Tamble Configuration/Utility Program";

// Answers every question of C with the example run, waiting for each prompt before typing its
// answer; `mono_answers` and `bbs_answers` may hold wrong answers before the right one.
inline void answer_the_questions(TmuxProgram& p, std::string_view mono_answers,
                                 std::string_view bbs_answers) {
    p.type("C");
    ASSERT_TRUE(p.wait_for_at(20, 7, "Enter Sysop's First Name: ")) << p.screen_text();
    p.type("AAA\r");
    ASSERT_TRUE(p.wait_for_at(20, 9, "Enter Sysop's Last Name: ")) << p.screen_text();
    p.type("BBB\r");
    ASSERT_TRUE(p.wait_for_at(20, 11, "Enter BBS Name: ")) << p.screen_text();
    p.type("CCC DDD\r");
    ASSERT_TRUE(p.wait_for_at(20, 13, "Enter ComPort: ")) << p.screen_text();
    p.type("2\r");
    ASSERT_TRUE(p.wait_for_at(20, 15, "Do you run in Mononchrome? (Y/N) ")) << p.screen_text();
    p.type(mono_answers);
    ASSERT_TRUE(p.wait_for_at(15, 18, "Enter BBS Type: ")) << p.screen_text();
    p.type(bbs_answers);
    ASSERT_TRUE(p.wait_for_at(15, 7, "Times allowed to play per day?: ")) << p.screen_text();
    p.type("3\r");
    ASSERT_TRUE(p.wait_for_at(15, 8, "Starting cash for new players?: ")) << p.screen_text();
    p.type("500\r");
    const char* const bonus[] = {"10", "20", "30", "40", "50", "100"};
    for (int card = 1; card <= 6; ++card) {
        const std::string prompt = "Value of Bonus Card #" + std::to_string(card) + "?: ";
        ASSERT_TRUE(p.wait_for_at(15, 9 + card, prompt)) << p.screen_text();
        p.type(std::string(bonus[card - 1]) + "\r");
    }
    ASSERT_TRUE(p.wait_for(MENU_TITLE)) << p.screen_text();
}

// X, and Y once the summary of what will be written is on the screen.
inline void save_after_summary(TmuxProgram& p) {
    p.type("X");
    ASSERT_TRUE(p.wait_for("Write these files? (Y/N)")) << p.screen_text();
    p.type("y");
}

}  // namespace tambleset_e2e
