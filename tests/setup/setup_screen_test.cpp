// The screens of tambleset, cell by cell: the main menu, the configuration banner and the three
// question screens, with keys pushed into the keyboard queue.

#include <gtest/gtest.h>

#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "setup/configure.h"
#include "setup/main_menu.h"
#include "setup/question_defaults.h"
#include "setup/save_summary.h"
#include "setup/setup_answers.h"
#include "setup/setup_files.h"
#include "setup/setup_screen.h"
#include "setup_fixture.h"

namespace {

// expect_screen_text compares the whole cell attribute with one of these numbers, so a cell with a
// background colour or the blink bit set fails even when its foreground is right.
constexpr int CYAN = 3, LIGHT_BLUE = 9, LIGHT_CYAN = 11, LIGHT_RED = 12, WHITE = 15;

// Checks the border cells only. The inside is left alone, so a frame can be checked with its text
// already drawn in it.
void expect_frame(int left, int top, int right, int bottom) {
    SCOPED_TRACE(testing::Message()
                 << "frame " << left << "," << top << " to " << right << "," << bottom);
    // The corners take one cell each: a frame from column 1 to 80 has 78 line cells between them.
    const std::string edge(static_cast<std::size_t>(right - left - 1), '\xC4');
    // ScreenText only views its text. The joined string is a temporary that lives until the call
    // ends, so it must be built inside the call and not kept in a ScreenText variable.
    expect_screen_text({left, top, "\xDA" + edge + "\xBF", LIGHT_BLUE});
    expect_screen_text({left, bottom, "\xC0" + edge + "\xD9", LIGHT_BLUE});
    for (int row = top + 1; row < bottom; ++row) {
        expect_screen_text({left, row, "\xB3", LIGHT_BLUE});
        expect_screen_text({right, row, "\xB3", LIGHT_BLUE});
    }
}

}  // namespace

using SetupScreen = SetupFixture;

TEST_F(SetupScreen, MainMenu) {
    draw_main_menu();
    expect_frame(1, 1, 80, 18);
    // Each change of colour needs an entry of its own. A menu item is therefore four: bracket in
    // column 3, key in 4, bracket and blank in 5 and 6, description from 7.
    const ScreenText texts[] = {
        {3, 3, "Tamble Configuration/Utility Program", WHITE},
        {3, 6, "[", LIGHT_BLUE},
        {4, 6, "C", WHITE},
        {5, 6, "] ", LIGHT_BLUE},
        {7, 6, "Configure Tamble to your system and your preferences.  Creates", CYAN},
        {7, 7, "TAMBLE.CTL", WHITE},
        {17, 7, " and ", CYAN},
        {22, 7, "TAMBLE.CFG", WHITE},
        {32, 7, " files.", CYAN},
        {3, 12, "[", LIGHT_BLUE},
        {4, 12, "R", WHITE},
        {5, 12, "] ", LIGHT_BLUE},
        {7, 12, "Reset Tamble (including Overall Winners).", CYAN},
        {3, 14, "[", LIGHT_BLUE},
        {4, 14, "Q", WHITE},
        {5, 14, "] ", LIGHT_BLUE},
        {7, 14, "Quit without saving Configuration Files.", CYAN},
        {3, 16, "[", LIGHT_BLUE},
        {4, 16, "X", WHITE},
        {5, 16, "] ", LIGHT_BLUE},
        {7, 16, "Exit and Save the Configuration Files", CYAN},
    };
    for (const ScreenText& text : texts)
        expect_screen_text(text);
    // npos means that nothing but blanks was found, so the menu draws nothing on the row under its
    // frame.
    EXPECT_EQ(screen_row_text(19).find_first_not_of(' '), std::string::npos);
    // The cursor rests inside the frame, one row above its bottom edge.
    EXPECT_EQ(screen.cursor_column, 78);
    EXPECT_EQ(screen.cursor_row, 17);
}

TEST(MenuAction, OnlyTheLettersShownActInEitherCase) {
    EXPECT_EQ(menu_action('C'), MenuAction::Configure);
    EXPECT_EQ(menu_action('c'), MenuAction::Configure);
    EXPECT_EQ(menu_action('R'), MenuAction::Reset);
    EXPECT_EQ(menu_action('r'), MenuAction::Reset);
    EXPECT_EQ(menu_action('Q'), MenuAction::Quit);
    EXPECT_EQ(menu_action('q'), MenuAction::Quit);
    EXPECT_EQ(menu_action('X'), MenuAction::Save);
    EXPECT_EQ(menu_action('x'), MenuAction::Save);
    // 0xC3 is the letter C with its top bit set; code that masked that bit off would take it for
    // Configure.
    for (std::uint8_t key : {std::uint8_t{27}, std::uint8_t{'5'}, std::uint8_t{'z'},
                             std::uint8_t{13}, std::uint8_t{0}, std::uint8_t{0xC3}}) {
        // The cast makes a failure print the key's number; a uint8_t would be printed as a raw
        // character.
        EXPECT_EQ(menu_action(key), MenuAction::Redraw) << int{key};
    }
}

TEST_F(SetupScreen, ConfigurationBannerAndTheFirstQuestions) {
    draw_configuration_banner();
    clear_work_area();
    // Three names and port 2 are taken at once. The last question refuses "maybe", then refuses
    // the bare Enter because the empty defaults offer nothing to keep, and takes "yes".
    keyboard_push_text("AAA\rBBB\rCCC DDD\r2\rmaybe\r\ryes\r");
    SetupAnswers answers;
    EXPECT_TRUE(ask_system_questions(answers, {}));

    expect_frame(1, 1, 80, 5);
    // An answer starts right after its prompt: "Enter Sysop's First Name: " is 26 characters from
    // column 20, so AAA stands at 46. A reworded prompt moves its answer's column too.
    const ScreenText texts[] = {
        {3, 2,
         "\xD6\xC4\xB7\xD6\xC4\xB7\xD6\xB7\xD6\xD6\xC4\xB7\xD6\xD6\xC4\xB7\xD6 \xD6\xD6\xC4\xB7"
         "\xD6\xC4\xB7\xC4\xD2\xC4\xD6\xD6\xC4\xB7\xD6\xB7\xD6",
         LIGHT_CYAN},
        {3, 3,
         "\xBA  \xBA \xBA\xBA\xBA\xBA\xC7\xC4 \xBA\xBA\xC4\xB7\xBA \xBA\xC7\xD2\xBD\xC7\xC4\xB6 "
         "\xBA \xBA\xBA \xBA\xBA\xBA\xBA",
         CYAN},
        {3, 4,
         "\xD3\xC4\xBD\xD3\xC4\xBD\xD3\xD3\xBD\xD3  \xD3\xD3\xC4\xBD\xD3\xC4\xBD\xD3\xD3\xC4\xBD "
         "\xBD \xD3 \xD3\xD3\xC4\xBD\xD3\xD3\xBD",
         LIGHT_BLUE},
        {40, 2, "Please  fill  out  all the  necessary", WHITE},
        {40, 3, "information   that  applies  to  your", WHITE},
        {40, 4, "BBS Software and your specifications.", WHITE},
        {20, 7, "Enter Sysop's First Name: ", WHITE},
        {46, 7, "AAA", CYAN},
        {20, 9, "Enter Sysop's Last Name: ", WHITE},
        {45, 9, "BBB", CYAN},
        {20, 11, "Enter BBS Name: ", WHITE},
        {36, 11, "CCC DDD", CYAN},
        {20, 13, "Enter ComPort: ", WHITE},
        {35, 13, "2", CYAN},
        // Asked again twice at the same place; the last answer stands alone after the prompt.
        {20, 15, "Do you run in Mononchrome? (Y/N) ", WHITE},
        {53, 15, "yes", CYAN},
    };
    for (const ScreenText& text : texts)
        expect_screen_text(text);
    // "yes" fills columns 53 to 55. The refused "maybe" reached 57, so its last two letters would
    // still show here if the field were not wiped before asking again.
    expect_blank_from(56, 15);
    // The reasons given on the way are gone once the answer fits.
    EXPECT_EQ(screen_row_text(20), std::string(80, ' '));
    // The key hint stands on row 24, just below the rows that clear_work_area wipes.
    expect_screen_text(
        {3, 24, "Enter keeps the answer shown, typing replaces it, Esc returns to the menu.",
         LIGHT_BLUE});

    // Answers are held as finished control file lines, keyword included, not as the bare text
    // typed. A yes to the last question gives MONO, while a no gives the same word behind a
    // semicolon.
    EXPECT_EQ(answers.first_name_line, "SYSOPFIRST AAA");
    EXPECT_EQ(answers.last_name_line, "SYSOPLAST BBB");
    EXPECT_EQ(answers.bbs_name_line, "BBSNAME CCC DDD");
    EXPECT_EQ(answers.com_port_line, "COMPORT 2");
    EXPECT_EQ(answers.mono_line, "MONO");
}

TEST_F(SetupScreen, TheSavedValuesStandInTheAnswersPlaces) {
    QuestionDefaults offered;
    offered.first_name = "AAA";
    offered.last_name = "BBB";
    offered.bbs_name = "CCC DDD";
    offered.com_port = "2";
    offered.mono = "N";
    draw_configuration_banner();
    clear_work_area();
    // Enter keeps the first three; the queue runs dry at the port, with its offer on show.
    keyboard_push_text("\r\r\r");
    SetupAnswers answers;
    // The empty queue ends the run inside the port question. run_to_end catches that, so the
    // screen can be looked at while the question is still waiting.
    run_to_end([&] { ask_system_questions(answers, offered); });
    const ScreenText texts[] = {
        {46, 7, "AAA", CYAN},      {45, 9, "BBB", CYAN},
        {36, 11, "CCC DDD", CYAN}, {20, 13, "Enter ComPort: ", WHITE},
        {35, 13, "2", CYAN},
    };
    for (const ScreenText& text : texts)
        expect_screen_text(text);
    // The offered port is one character in column 35, so nothing may follow it.
    expect_blank_from(36, 13);
    // The name is already stored although ask_system_questions never returned: an answer goes into
    // the struct before the next question is finished.
    EXPECT_EQ(answers.bbs_name_line, "BBSNAME CCC DDD");
}

TEST_F(SetupScreen, AnAnswerAskedAgainShowsItsReason) {
    struct Case {
        const char* keys;
        int column;
        const char* reason;
    };
    // Each key string answers the earlier questions properly and ends with one bad answer. In the
    // last one port 1 fits, so it is "maybe" that is refused.
    const Case cases[] = {
        {"\r", 20, "A name is needed here; it cannot be left empty."},
        {"A\rB\rC\r9\r", 20, "The COM port is 1, 2, 3 or 4."},
        {"A\rB\rC\rtwo\r", 20, "Please type a whole number, digits only."},
        {"A\rB\rC\r1\rmaybe\r", 20, "Please answer Y or N."},
    };
    // Drawing afresh wipes row 20, so a reason found there belongs to this case and not to the one
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        draw_configuration_banner();
        clear_work_area();
        keyboard_push_text(c.keys);
        SetupAnswers answers;
        // The queue runs dry while the question waits again, its reason on show.
        run_to_end([&] { ask_system_questions(answers, {}); });
        expect_screen_text({c.column, 20, c.reason, LIGHT_RED});
        expect_blank_from(c.column + static_cast<int>(std::string_view(c.reason).size()), 20);
    }
}

TEST_F(SetupScreen, BbsListAsksAgainInCyanForAChoiceOffTheList) {
    // 11 and -1 lie just outside the list's range of 0 to 10, and both are refused before 1 is
    // taken.
    keyboard_push_text("11\r-1\r1\r");
    SetupAnswers answers;
    EXPECT_TRUE(ask_bbs_type(answers, {}));
    const ScreenText texts[] = {
        {15, 7, "1 - RemoteAccess", WHITE},
        {15, 8, "2 - QuickBBS", WHITE},
        {15, 9, "3 - RBBS v16.1+", WHITE},
        {15, 10, "4 - WWIV", WHITE},
        {15, 11, "5 - Phoenix", WHITE},
        {15, 12, "6 - WildCat!", WHITE},
        {15, 13, "7 - PCBoard v12", WHITE},
        {15, 14, "8 - PCBoard v14", WHITE},
        {15, 15, "9 - DOOR.SYS format (Tag, WildCat 3.0, etc)", WHITE},
        {15, 16, "0 - SpitFire", WHITE},
        {15, 17, "10 - DOOR32.SYS format (today's BBS software)", WHITE},
        {15, 18, "Enter BBS Type: ", CYAN},
        {31, 18, "1", CYAN},
    };
    for (const ScreenText& text : texts)
        expect_screen_text(text);
    // The refused answers were two characters wide, in columns 31 and 32. A leftover second
    // character would show here beside the accepted 1.
    expect_blank_from(32, 18);
    EXPECT_EQ(answers.bbs_type_line, "BBSTYPE QUICK");
}

TEST_F(SetupScreen, BbsListPromptIsWhiteWhenFirstAsked) {
    keyboard_push_text("9\r");
    SetupAnswers answers;
    EXPECT_TRUE(ask_bbs_type(answers, {}));
    expect_screen_text({15, 18, "Enter BBS Type: ", WHITE});
    EXPECT_EQ(answers.bbs_type_line, "BBSTYPE DOORSYS");
}

TEST_F(SetupScreen, BbsListReasonLeavesThePromptInCyan) {
    keyboard_push_text("11\r");
    SetupAnswers answers;
    // The keys end after the refusal, so the reason and the recoloured prompt are both caught on
    // the screen before a good answer can replace them.
    run_to_end([&] { ask_bbs_type(answers, {}); });
    expect_screen_text({15, 20, "Please choose a number from the list, 0 to 10.", LIGHT_RED});
    expect_screen_text({15, 18, "Enter BBS Type: ", CYAN});
}

TEST_F(SetupScreen, GameNumbersAskAgainForAnythingButA16BitWholeNumber) {
    // 3 and 500 fit. Bonus card 1 refuses 50000, which is above the 16-bit limit of 32767, then
    // "abc" and an empty answer, and takes 10. Cards 2 to 5 fit at once; card 6 refuses -100 and
    // takes 100.
    keyboard_push_text("3\r500\r50000\rabc\r\r10\r20\r30\r40\r50\r-100\r100\r");
    SetupAnswers answers;
    EXPECT_TRUE(ask_game_settings(answers, {}));
    const ScreenText texts[] = {
        {15, 7, "Times allowed to play per day?: ", WHITE},
        {47, 7, "3", CYAN},
        {15, 8, "Starting cash for new players?: ", WHITE},
        {47, 8, "500", CYAN},
        {15, 10, "Value of Bonus Card #1?: ", WHITE},
        {40, 10, "10", CYAN},
        {15, 11, "Value of Bonus Card #2?: ", WHITE},
        {15, 12, "Value of Bonus Card #3?: ", WHITE},
        {15, 13, "Value of Bonus Card #4?: ", WHITE},
        {15, 14, "Value of Bonus Card #5?: ", WHITE},
        {15, 15, "Value of Bonus Card #6?: ", WHITE},
        {40, 15, "100", CYAN},
    };
    for (const ScreenText& text : texts)
        expect_screen_text(text);
    // 10 ends in column 41, while the refused 50000 reached column 44, so this finds any digits
    // left behind.
    expect_blank_from(42, 10);
    EXPECT_EQ(screen_row_text(9).find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(answers.plays_per_day, 3);
    EXPECT_EQ(answers.starting_cash, 500);
    const std::array<std::int16_t, 6> bonus = {10, 20, 30, 40, 50, 100};
    EXPECT_EQ(answers.bonus_card_values, bonus);
}

TEST_F(SetupScreen, WorkAreaIsClearedFromRow6ToRow23) {
    draw_configuration_banner();
    // The row 5 check below expects white, so the colour is set here instead of relying on what
    // the banner left.
    screen_text_color(WHITE);
    for (int row = 5; row <= 25; ++row) {
        screen_goto(1, row);
        // The bottom row gets one character less, because filling the last cell of a DOS-style
        // screen scrolls it and would shift the rows compared below.
        screen_write(std::string(row == 25 ? 79 : 80, '#'));
    }
    clear_work_area();
    // Rows 5 and 24 border the cleared area and must survive: they hold the banner's lower edge
    // and the key hint.
    expect_screen_text({1, 5, std::string(80, '#'), WHITE});
    for (int row = 6; row <= 23; ++row) {
        EXPECT_EQ(screen_row_text(row), std::string(80, ' ')) << row;
    }
    EXPECT_EQ(screen_row_text(24), std::string(80, '#'));
}

TEST_F(SetupScreen, TheSummaryShowsWhatXWillWrite) {
    SetupAnswers answers = example_setup_answers();
    // The keyword and its blank take 8 characters, so 72 more make a line of 80. Shown from column
    // 3 only 78 fit, which leaves 70 of the n's.
    answers.bbs_name_line = "BBSNAME " + std::string(72, 'n');
    answers.bbs_type_line = "BBSTYPE DOOR32";
    // The largest 16-bit value has five digits and still fits the six-column, right-aligned number
    // field, so the label stays at column 9.
    answers.bonus_card_values[5] = 32767;
    draw_save_summary(answers, {});
    // The line of 80 characters is shown as far as the screen reaches.
    const std::string long_name_shown = "BBSNAME " + std::string(70, 'n');
    const ScreenText texts[] = {
        {1, 1, "TAMBLE.CTL", WHITE},
        {11, 1, " will hold these lines:", LIGHT_BLUE},
        {3, 2, "SYSOPFIRST AAA", CYAN},
        {3, 4, long_name_shown, CYAN},
        {3, 5, "BBSTYPE DOOR32", CYAN},
        {3, 7, ";MONO", CYAN},
        {3, 11, "COLOR1", CYAN},
        {1, 13, "TAMBLE.CFG", WHITE},
        {3, 14, "   500", CYAN},
        {9, 14, "  starting cash for new players", LIGHT_BLUE},
        {3, 15, "     3", CYAN},
        {9, 15, "  times allowed to play per day", LIGHT_BLUE},
        {3, 21, " 32767", CYAN},
        {9, 21, "  value of bonus card #6", LIGHT_BLUE},
        {1, 23, "Write these files? (Y/N) ", WHITE},
    };
    for (const ScreenText& text : texts)
        expect_screen_text(text);
    // Row 12 is kept for the sysop's own lines and stays blank when there are none.
    EXPECT_EQ(screen_row_text(12), std::string(80, ' '));
}

TEST_F(SetupScreen, TheSummaryNamesTheLinesKeptAfterTheTen) {
    draw_save_summary(example_setup_answers(), {"LOGFILE OFF", "; a note", "inactivity 10"});
    expect_screen_text({3, 12, "then 3 lines of your own, kept as they are: ", LIGHT_BLUE});
    // Only the first word of a kept line is listed, in capitals. The list begins where the
    // sentence ends: 44 characters from column 3 lead to column 47.
    expect_screen_text({47, 12, "LOGFILE, ;, INACTIVITY", CYAN});
    // A bell or a backspace in a hand-written keyword is shown, never acted on.
    draw_save_summary(example_setup_answers(), {"TIME\x07WA\x08RN OFF"});
    expect_screen_text({3, 12, "then 1 line of your own, kept as it is: ", LIGHT_BLUE});
    expect_screen_text({43, 12, "TIME?WA?RN", CYAN});
    // The list drawn before was longer and reached past this column, so drawing again must also
    // wipe its tail.
    expect_blank_from(53, 12);
    // More than the row holds ends with dots at the screen's edge.
    draw_save_summary(example_setup_answers(), std::vector<std::string>(20, "BULLETINS /srv"));
    // With 20 lines the list starts at column 48 and has 33 cells: two words with their commas and
    // blanks take 22, BULLETIN takes 8 and the dots take the last 3.
    EXPECT_EQ(screen_cells(73, 12, 8), "LETIN...");
    expect_screen_text({1, 13, "TAMBLE.CFG", WHITE});
}

TEST_F(SetupScreen, ResetAsksBelowTheMenuFrame) {
    draw_main_menu();
    // The key must be queued before the call, since an empty queue would end the run. The n needs
    // no Enter after it.
    keyboard_push_text("n");
    reset_scores();
    expect_screen_text({1, 20, "Are you sure [y/N]", LIGHT_RED});
    // Asking on row 20 must neither scroll the screen nor touch the menu above.
    expect_frame(1, 1, 80, 18);
}
