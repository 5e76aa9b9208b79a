#include "setup/setup_answers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

TEST(KeywordLine, KeepsTheAnswerAsTypedAndCutsTheLineTo80) {
    EXPECT_EQ(keyword_line("BBSNAME", "CCC DDD"), "BBSNAME CCC DDD");
    EXPECT_EQ(keyword_line("SYSOPFIRST", "  mixed Case  "), "SYSOPFIRST   mixed Case  ");
    EXPECT_EQ(keyword_line("SYSOPLAST", ""), "SYSOPLAST ");
    const std::string long_name(75, 'a');
    EXPECT_EQ(keyword_line("SYSOPFIRST", long_name), "SYSOPFIRST " + std::string(69, 'a'));
    EXPECT_EQ(keyword_line("COMPORT", std::string(200, '9')).size(), 80u);
}

TEST(MonoLine, FirstCharacterInUpperCaseDecides) {
    struct Case {
        const char* answer;
        std::optional<std::string> line;
    };
    const Case cases[] = {
        {"Y", "MONO"},      {"yes", "MONO"},         {"n", ";MONO"},       {"No way", ";MONO"},
        {"", std::nullopt}, {"maybe", std::nullopt}, {" y", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mono_line_for(c.answer), c.line) << '"' << c.answer << '"';
}

TEST(WholeNumber, TakesSixteenBitDecimalsOnly) {
    struct Case {
        const char* text;
        std::optional<std::int16_t> value;
    };
    const Case cases[] = {
        {"500", 500},
        {"  42 ", 42},
        {"+7", 7},
        {"-1", -1},
        {"-32768", -32768},
        {"32767", 32767},
        {"0", 0},
        {"32768", std::nullopt},
        {"-32769", std::nullopt},
        {"50000", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {"12a", std::nullopt},
        {"1 2", std::nullopt},
        {"$1F", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_whole_number(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(BbsTypeLine, EveryChoiceOfTheListAndNothingElse) {
    const char* const lines[] = {
        "BBSTYPE SPITFIRE", "BBSTYPE QUICK",   "BBSTYPE QUICK", "BBSTYPE RBBS",  "BBSTYPE WWIV",
        "BBSTYPE PHOENIX",  "BBSTYPE WILDCAT", "BBSTYPE PCB12", "BBSTYPE PCB14", "BBSTYPE DOORSYS"};
    for (int choice = 0; choice < 10; ++choice) {
        EXPECT_EQ(bbs_type_line_for(std::to_string(choice)), lines[choice]) << choice;
    }
    for (const char* bad : {"10", "-1", "", "one", "1x"}) {
        EXPECT_EQ(bbs_type_line_for(bad), std::nullopt) << '"' << bad << '"';
    }
}

TEST(SetupFiles, TheExampleRunGivesTheTenAndTheEightLines) {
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
    EXPECT_EQ(control_file_text(answers),
              "SYSOPFIRST AAA\r\nSYSOPLAST BBB\r\nBBSNAME CCC DDD\r\nBBSTYPE QUICK\r\n"
              "COMPORT 2\r\n;MONO\r\nSTATUS ON\r\nSTATFORE 15\r\nSTATBACK 1\r\nCOLOR1\r\n");
    EXPECT_EQ(settings_file_text(answers), "500\r\n3\r\n10\r\n20\r\n30\r\n40\r\n50\r\n100\r\n");
    answers.starting_cash = -32768;
    answers.bonus_card_values[5] = -5;
    EXPECT_EQ(settings_file_text(answers), "-32768\r\n3\r\n10\r\n20\r\n30\r\n40\r\n50\r\n-5\r\n");
}
