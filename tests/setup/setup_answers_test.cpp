/*
 * Pins down how the setup program turns typed answers into the door's two text files and reads
 * those files back as defaults. The first tests cover the small converters, from answer text to a
 * line or number; next come the complete control and settings texts, then the checks that accept
 * an answer or give a reason for refusing it. The last two tests go the other way, filling a
 * QuestionDefaults from file text. Most cases sit in tables, and each failure message shows the
 * input that caused it.
 */
#include "setup/setup_answers.h"

#include <gtest/gtest.h>

#include "setup/answer_checks.h"
#include "setup/question_defaults.h"
#include "setup_fixture.h"

#include <optional>
#include <string>

TEST(KeywordLine, KeepsTheAnswerAsTypedAndCutsTheLineTo80) {
    EXPECT_EQ(keyword_line("BBSNAME", "CCC DDD"), "BBSNAME CCC DDD");
    // One space joins keyword and answer, so the two blanks typed in front make three in the line;
    // nothing is trimmed.
    EXPECT_EQ(keyword_line("SYSOPFIRST", "  mixed Case  "), "SYSOPFIRST   mixed Case  ");
    EXPECT_EQ(keyword_line("SYSOPLAST", ""), "SYSOPLAST ");
    const std::string long_name(75, 'a');
    // The keyword and its space take 11 characters, which leaves 69 of the 75 letters before the
    // cut at 80.
    EXPECT_EQ(keyword_line("SYSOPFIRST", long_name), "SYSOPFIRST " + std::string(69, 'a'));
    EXPECT_EQ(keyword_line("COMPORT", std::string(200, '9')).size(), 80u);
}

// Only the first character counts, and a leading blank is a character too: " y" gives no line,
// just like an empty answer.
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
    // Blanks around the number and a sign are accepted, blanks inside it are not. The cases step
    // just past both ends of the 16-bit range, where the result is no value rather than a wrapped
    // one. Hexadecimal is refused here, although read_settings_defaults accepts it from a file.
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
    // Indexed by the choice number, so the order matters and the loop below must stop at 10.
    // Choices 1 and 2 give the same line, so the file alone cannot tell them apart later.
    const char* const lines[] = {"BBSTYPE SPITFIRE", "BBSTYPE QUICK", "BBSTYPE QUICK",
                                 "BBSTYPE RBBS",     "BBSTYPE WWIV",  "BBSTYPE PHOENIX",
                                 "BBSTYPE WILDCAT",  "BBSTYPE PCB12", "BBSTYPE PCB14",
                                 "BBSTYPE DOORSYS",  "BBSTYPE DOOR32"};
    for (int choice = 0; choice <= 10; ++choice) {
        EXPECT_EQ(bbs_type_line_for(std::to_string(choice)), lines[choice]) << choice;
    }
    for (const char* bad : {"11", "-1", "", "one", "1x"}) {
        EXPECT_EQ(bbs_type_line_for(bad), std::nullopt) << '"' << bad << '"';
    }
}

TEST(SetupFiles, TheExampleRunGivesTheTenAndTheEightLines) {
    SetupAnswers answers = example_setup_answers();
    EXPECT_EQ(control_file_text(answers),
              "SYSOPFIRST AAA\r\nSYSOPLAST BBB\r\nBBSNAME CCC DDD\r\nBBSTYPE QUICK\r\n"
              "COMPORT 2\r\n;MONO\r\nSTATUS ON\r\nSTATFORE 15\r\nSTATBACK 1\r\nCOLOR1\r\n");
    EXPECT_EQ(settings_file_text(answers), "500\r\n3\r\n10\r\n20\r\n30\r\n40\r\n50\r\n100\r\n");
    // The writer does no range check: it puts out negative amounts that check_game_number would
    // refuse as answers. Index 5 is the last bonus card and so the eighth line.
    answers.starting_cash = -32768;
    answers.bonus_card_values[5] = -5;
    EXPECT_EQ(settings_file_text(answers), "-32768\r\n3\r\n10\r\n20\r\n30\r\n40\r\n50\r\n-5\r\n");
}

TEST(AnswerChecks, EachQuestionTakesWhatFitsAndSaysWhyNot) {
    struct Case {
        const char* question;
        const char* answer;
        bool taken;
        std::string_view reason;
    };
    auto verdict = [](std::string_view question, std::string_view answer) {
        // The checks return different value types, so this generic lambda reduces each result to
        // whether there is a value, plus the reason, and one table can serve them all.
        auto to_text = [](auto checked) {
            return std::pair<bool, std::string_view>{checked.value.has_value(), checked.reason};
        };
        if (question == "name") return to_text(check_name(answer));
        if (question == "port") return to_text(check_com_port(answer));
        if (question == "mono") return to_text(check_mono(answer));
        if (question == "bbs") return to_text(check_bbs_type(answer));
        if (question == "plays") return to_text(check_game_number(GameNumber::PlaysPerDay, answer));
        if (question == "cash") return to_text(check_game_number(GameNumber::StartingCash, answer));
        // Any question word not matched above ends up here, so a misspelt word in the table would
        // be tested as a bonus card.
        return to_text(check_game_number(GameNumber::BonusCardValue, answer));
    };
    constexpr std::string_view NOT_A_NUMBER = "Please type a whole number, digits only.";
    // An accepted answer has an empty reason. Digits too large for 16 bits get the range message,
    // not the "whole number" one, even though parse_whole_number returns nothing in both
    // situations.
    const Case cases[] = {
        {"name", "Jorva", true, ""},
        {"name", " x ", true, ""},
        {"name", "", false, "A name is needed here; it cannot be left empty."},
        {"name", "   ", false, "A name is needed here; it cannot be left empty."},
        {"port", "1", true, ""},
        {"port", " 4 ", true, ""},
        {"port", "0", false, "The COM port is 1, 2, 3 or 4."},
        {"port", "9", false, "The COM port is 1, 2, 3 or 4."},
        {"port", "-2", false, "The COM port is 1, 2, 3 or 4."},
        {"port", "COM1", false, NOT_A_NUMBER},
        {"port", "", false, NOT_A_NUMBER},
        {"mono", "yes", true, ""},
        {"mono", "", false, "Please answer Y or N."},
        {"bbs", "10", true, ""},
        {"bbs", "0", true, ""},
        {"bbs", "11", false, "Please choose a number from the list, 0 to 10."},
        {"bbs", "-1", false, "Please choose a number from the list, 0 to 10."},
        {"bbs", "x", false, NOT_A_NUMBER},
        {"plays", "1", true, ""},
        {"plays", "0", false, "Games per day must be from 1 to 32767."},
        {"plays", "three", false, NOT_A_NUMBER},
        {"cash", "32767", true, ""},
        {"cash", "-5", false, "Starting cash must be from 1 to 32767 dollars."},
        {"cash", "50000", false, "Starting cash must be from 1 to 32767 dollars."},
        {"cash", "99999999999999999999", false, "Starting cash must be from 1 to 32767 dollars."},
        {"cash", "$500", false, NOT_A_NUMBER},
        {"bonus", "0", false, "A bonus card pays from 1 to 32767 dollars."},
        {"bonus", "10", true, ""},
    };
    for (const Case& c : cases) {
        const auto [taken, reason] = verdict(c.question, c.answer);
        EXPECT_EQ(taken, c.taken) << c.question << " \"" << c.answer << '"';
        EXPECT_EQ(reason, c.reason) << c.question << " \"" << c.answer << '"';
    }
    EXPECT_EQ(check_com_port(" 3").value, " 3");  // kept as typed
    // Here the value is the finished control file line, while the port check returns the typed
    // text and the number check a parsed integer.
    EXPECT_EQ(check_bbs_type("10").value, "BBSTYPE DOOR32");
    EXPECT_EQ(check_game_number(GameNumber::StartingCash, "+500").value, 500);
}

TEST(QuestionDefaults, TheControlFileIsReadAsTheDoorReadsIt) {
    QuestionDefaults d;
    // The later SYSOPFIRST wins, keywords match in any case, and blanks around a value go while
    // those inside stay. COMPORT takes only its first word. MONO survives the COLOR1 after it; in
    // the table below, a plain COLOR does cancel it.
    read_control_defaults(
        "; a comment\r\nSYSOPFIRST    Old  \r\nSYSOPFIRST   Jorva   Q  \r\nsysoplast Melke\r\n"
        " ;BBSNAME not this\r\nBBSNAME The  Board\r\nBBSTYPE pcb14\r\nCOMPORT 3 extra\r\n"
        "MONO\r\nCOLOR1\r\n",
        d);
    EXPECT_EQ(d.first_name, "Jorva   Q");
    EXPECT_EQ(d.last_name, "Melke");
    EXPECT_EQ(d.bbs_name, "The  Board");
    EXPECT_EQ(d.bbs_choice, "8");
    EXPECT_EQ(d.com_port, "3");
    EXPECT_EQ(d.mono, "Y");

    struct Case {
        const char* text;
        const char* bbs_choice;
        const char* mono;
    };
    const Case cases[] = {
        {"BBSTYPE QUICK\n", "1", "N"},  // RemoteAccess and QuickBBS share the word
        {"BBSTYPE SPITFIRE\n;MONO\n", "0", "N"},
        {"BBSTYPE DOOR32\nMONO\nCOLOR\n", "10", "N"},
        {"BBSTYPE LOCAL\n", "", "N"},  // not on the list: nothing offered
        {"", "", "N"},
    };
    // A fresh object for each case keeps one case's values from showing up in the next.
    for (const Case& c : cases) {
        QuestionDefaults each;
        read_control_defaults(c.text, each);
        EXPECT_EQ(each.bbs_choice, c.bbs_choice) << c.text;
        EXPECT_EQ(each.mono, c.mono) << c.text;
        EXPECT_EQ(each.first_name, "") << c.text;
    }
}

TEST(QuestionDefaults, TheSettingsFileIsReadAsTheGameReadsIt) {
    QuestionDefaults d;
    // The dollar sign marks hexadecimal, 1F4 being 500, and the word after it is ignored. The
    // blank line is skipped, and a lone CR or LF ends a line as well. 65566 - 65536 gives the 30
    // expected as third bonus.
    read_settings_defaults("$1F4 dollars\r\n\r\n  +3\r\n10\r20\n65566\r\n40\r\n50\r\n-5\r\n", d);
    EXPECT_EQ(d.starting_cash, "500");
    EXPECT_EQ(d.plays_per_day, "3");
    const std::array<std::string, 6> bonus = {"10", "20", "30", "40", "50", "-5"};
    EXPECT_EQ(d.bonus_card_values, bonus);  // 65566 keeps its low 16 bits

    // A value the game could not read ends what is offered there; so does the file's end.
    QuestionDefaults partial;
    // Starting cash is not cut to 16 bits as the bonus values are. Values are matched by position,
    // so after "ten" the readable 20 is not offered either.
    read_settings_defaults("100000\r\n3\r\nten\r\n20\r\n", partial);
    EXPECT_EQ(partial.starting_cash, "100000");
    EXPECT_EQ(partial.plays_per_day, "3");
    EXPECT_EQ(partial.bonus_card_values[0], "");
    EXPECT_EQ(partial.bonus_card_values[1], "");
    QuestionDefaults ended;
    // The literal is split because a hex escape takes every hex digit that follows: joined, the 3
    // would become part of the escape. Character 26 ends the text, so the 3 is never read.
    read_settings_defaults(
        "500\r\n\x1a"
        "3\r\n",
        ended);
    EXPECT_EQ(ended.starting_cash, "500");
    EXPECT_EQ(ended.plays_per_day, "");
}
