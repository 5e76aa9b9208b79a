// Whole runs of the utility through its main menu, headless, with the files it leaves behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "setup/main_menu.h"
#include "setup/setup_files.h"
#include "setup/setup_screen.h"
#include "setup_fixture.h"

namespace {

constexpr int LIGHT_BLUE = 9, WHITE = 15;

// The answers of the example run, after the C that starts the questions.
constexpr std::string_view EXAMPLE_ANSWERS =
    "AAA\rBBB\rCCC DDD\r2\rn\r1\r3\r500\r10\r20\r30\r40\r50\r100\r";
constexpr std::string_view EXAMPLE_CTL =
    "SYSOPFIRST AAA\r\nSYSOPLAST BBB\r\nBBSNAME CCC DDD\r\nBBSTYPE QUICK\r\nCOMPORT 2\r\n"
    ";MONO\r\nSTATUS ON\r\nSTATFORE 15\r\nSTATBACK 1\r\nCOLOR1\r\n";
constexpr std::string_view EXAMPLE_CFG = "500\r\n3\r\n10\r\n20\r\n30\r\n40\r\n50\r\n100\r\n";

}  // namespace

class SetupRun : public SetupFixture {
  protected:
    int run_with_keys(std::string_view keys) {
        keyboard_push_text(keys);
        return run_to_end([] { run_setup(); });
    }
    void expect_completed_at(int row) {
        expect_screen_text({1, row, "\xFE", WHITE});
        expect_screen_text({2, row, " Tamble Configuration Completed.", LIGHT_BLUE});
    }
};

TEST_F(SetupRun, ConfigureThenSaveWritesTheTenAndTheEightLines) {
    EXPECT_EQ(run_with_keys("C" + std::string(EXAMPLE_ANSWERS) + "XY"), 0);
    EXPECT_EQ(read_file("TAMBLE.CTL"), EXAMPLE_CTL);
    EXPECT_EQ(read_file("TAMBLE.CFG"), EXAMPLE_CFG);
    expect_screen_text({1, 1, "\xFE", WHITE});
    expect_screen_text({2, 1, " Configuration Saved.", LIGHT_BLUE});
    EXPECT_EQ(screen_row_text(2), std::string(80, ' '));
    expect_completed_at(3);
    EXPECT_EQ(screen.cursor_shape, CursorShape::Underline);
    EXPECT_EQ(closing_messages(),
              "\xFE Configuration Saved.\n\n\xFE Tamble Configuration Completed.\n\n");
}

TEST_F(SetupRun, SavingReplacesOldFilesKeepsTheSysopsOwnLinesAndLowerCaseKeysWork) {
    write_file("TAMBLE.CTL", "SYSOPFIRST Old\nLOGFILE OFF\nMONO\nINACTIVITY 10\n");
    write_file("TAMBLE.CFG", "1\r\n");
    // Enter says yes to the summary as Y does.
    EXPECT_EQ(run_with_keys("c" + std::string(EXAMPLE_ANSWERS) + "x\r"), 0);
    EXPECT_EQ(read_file("TAMBLE.CTL"),
              std::string(EXAMPLE_CTL) + "LOGFILE OFF\r\nINACTIVITY 10\r\n");
    EXPECT_EQ(read_file("TAMBLE.CFG"), EXAMPLE_CFG);
}

TEST_F(SetupRun, SaveStraightAwayWritesNothing) {
    EXPECT_EQ(run_with_keys("X"), 0);
    EXPECT_TRUE(dir_is_empty());
    expect_completed_at(1);
    EXPECT_EQ(screen_row_text(3), std::string(80, ' '));
    EXPECT_EQ(closing_messages(), "\xFE Tamble Configuration Completed.\n\n");
}

TEST_F(SetupRun, QuitAfterConfiguringWritesNothing) {
    EXPECT_EQ(run_with_keys("C" + std::string(EXAMPLE_ANSWERS) + "Q"), 0);
    EXPECT_TRUE(dir_is_empty());
    expect_completed_at(1);
    EXPECT_EQ(screen.cursor_shape, CursorShape::Underline);
}

TEST_F(SetupRun, OtherKeysOnlyRedrawTheMenu) {
    // Escape, a digit and other letters; Insert and Page Down, whose scan codes are the
    // letters R and Q, must not act either.
    keyboard_push_text(
        "\x1b"
        "5zZ");
    keyboard_push_extended(scan::INSERT);
    keyboard_push_extended(scan::PAGE_DOWN);
    EXPECT_EQ(run_with_keys("q"), 0);
    expect_completed_at(1);
}

TEST_F(SetupRun, AConsoleWithoutKeysEndsInsteadOfWaiting) {
    // The queue runs dry at the menu: a console without keys ends the run instead of waiting.
    EXPECT_NE(run_with_keys("z"), 0);
    EXPECT_EQ(screen_cells(3, 3, 6), "Tamble");
    EXPECT_EQ(screen.cursor_shape, CursorShape::Underline);
}

TEST_F(SetupRun, EnterKeepsEverySettingSavedBefore) {
    // An old-style file: LF line ends, lower-case words, FORCECOM for the port, the numbers in
    // other forms the game reads. Every Enter keeps what the door would read.
    write_file("TAMBLE.CTL",
               "sysopfirst   AAA  \nSYSOPLAST BBB\nBBSNAME CCC DDD\nbbstype quick\nFORCECOM 2\n");
    write_file("TAMBLE.CFG", "  $1F4 dollars\r\n\r\n3\r\n10\r\n20\r\n30\r\n40\r\n50\r\n100\r\n");
    EXPECT_EQ(run_with_keys("C" + std::string(14, '\r') + "XY"), 0);
    EXPECT_EQ(read_file("TAMBLE.CTL"), EXAMPLE_CTL);
    EXPECT_EQ(read_file("TAMBLE.CFG"), EXAMPLE_CFG);
}

TEST_F(SetupRun, ASecondRoundOffersTheAnswersHeldAndTypingReplacesThem) {
    // Backspace edits the offered name; a typed key replaces the offered port; the rest is kept.
    EXPECT_EQ(run_with_keys("C" + std::string(EXAMPLE_ANSWERS) + "C\x08Z\r\r\r3\r" +
                            std::string(10, '\r') + "XY"),
              0);
    std::string ctl(EXAMPLE_CTL);
    ctl.replace(ctl.find("AAA"), 3, "AAZ");
    ctl.replace(ctl.find("COMPORT 2"), 9, "COMPORT 3");
    EXPECT_EQ(read_file("TAMBLE.CTL"), ctl);
    EXPECT_EQ(read_file("TAMBLE.CFG"), EXAMPLE_CFG);
}

TEST_F(SetupRun, EscapeLeavesTheQuestionsAndKeepsWhatWasHeld) {
    // Esc in the first round: nothing is held, X writes nothing.
    EXPECT_EQ(run_with_keys("CAAA\rBBB\r\x1bX"), 0);
    EXPECT_TRUE(dir_is_empty());
    reset_setup_answers();
    // Esc in a second round, at any screen, keeps the first round's answers.
    EXPECT_EQ(
        run_with_keys("C" + std::string(EXAMPLE_ANSWERS) + "CZZZ\r\x1b" + "C" +
                      std::string(6, '\r') + "\x1b" + "C" + std::string(7, '\r') + "999\r\x1bXY"),
        0);
    EXPECT_EQ(read_file("TAMBLE.CTL"), EXAMPLE_CTL);
    EXPECT_EQ(read_file("TAMBLE.CFG"), EXAMPLE_CFG);
}

TEST_F(SetupRun, TheSummaryCanSendTheSysopBackToTheMenu) {
    // N or Esc at the summary: back to the menu, nothing written, the answers still held.
    EXPECT_EQ(run_with_keys("C" + std::string(EXAMPLE_ANSWERS) + "XnX\x1bXzY"), 0);
    EXPECT_EQ(read_file("TAMBLE.CTL"), EXAMPLE_CTL);
    write_file("TAMBLE.CTL", "kept\r\n");
    EXPECT_EQ(run_with_keys("C" + std::string(EXAMPLE_ANSWERS) + "XNQ"), 0);
    EXPECT_EQ(read_file("TAMBLE.CTL"), "kept\r\n");
}

TEST_F(SetupRun, BadAnswersAreAskedAgainUntilTheyFit) {
    // Files that offer no name and no number: Enter on an empty answer has nothing to keep.
    write_file("TAMBLE.CTL", "BBSTYPE LOCAL\r\n");
    write_file("TAMBLE.CFG", "");
    // An empty and a blank name, COM 9 and a word, a negative cash, 0 games, 50000 for a bonus.
    EXPECT_EQ(run_with_keys("C\r  \rAAA\rBBB\rCCC DDD\r9\rtwo\r2\rn\r11\r1\r0\r3\r-5\r500\r"
                            "10\r20\r30\r40\r50\r50000\r100\rXY"),
              0);
    EXPECT_EQ(read_file("TAMBLE.CTL"), EXAMPLE_CTL);
    EXPECT_EQ(read_file("TAMBLE.CFG"), EXAMPLE_CFG);
}

// In a fresh directory Enter takes the shipped sample's values (the sample names no BBS type
// on the list).
TEST_F(SetupRun, AFreshDirectoryOffersTheShippedSample) {
    EXPECT_EQ(run_with_keys("C\r\r\r\r\r1\r\r\r\r\r\r\r\r\rXY"), 0);
    EXPECT_EQ(read_file("TAMBLE.CTL"),
              "SYSOPFIRST JORVA\r\nSYSOPLAST MELKE\r\nBBSNAME The Tamble Test BBS\r\n"
              "BBSTYPE QUICK\r\nCOMPORT 1\r\n;MONO\r\nSTATUS ON\r\nSTATFORE 15\r\nSTATBACK 1\r\n"
              "COLOR1\r\n");
    EXPECT_EQ(read_file("TAMBLE.CFG"), "500\r\n10\r\n20\r\n30\r\n40\r\n50\r\n75\r\n100\r\n");
}

TEST_F(SetupRun, ResetThenAnythingButYLeavesTheFiles) {
    for (std::string_view name : SCORE_FILES) {
        write_file(std::string(name), "x\r\n");
    }
    EXPECT_EQ(run_with_keys("RnR\rR\x1bQ"), 0);
    for (std::string_view name : SCORE_FILES) {
        EXPECT_TRUE(exists(std::string(name))) << name;
    }
}

TEST_F(SetupRun, ResetThenYDeletesOnlyTheScoreFilesPresent) {
    write_file("TAMBLE.USR", " \r\n0\r\n0\r\n0\r\n");
    write_file("TAMBLE.CTL", "BBSTYPE LOCAL\r\n");
    write_file("TAMBLE.CFG", "500\r\n");
    EXPECT_EQ(run_with_keys("RyQ"), 0);
    EXPECT_FALSE(exists("TAMBLE.USR"));
    EXPECT_TRUE(exists("TAMBLE.CTL"));
    EXPECT_TRUE(exists("TAMBLE.CFG"));
}

TEST_F(SetupRun, ResetWithUpperCaseYDeletesAllFourAndAnswersStayInMemory) {
    for (std::string_view name : SCORE_FILES) {
        write_file(std::string(name), "x\r\n");
    }
    EXPECT_EQ(run_with_keys("C" + std::string(EXAMPLE_ANSWERS) + "RYXY"), 0);
    for (std::string_view name : SCORE_FILES) {
        EXPECT_FALSE(exists(std::string(name))) << name;
    }
    EXPECT_EQ(read_file("TAMBLE.CTL"), EXAMPLE_CTL);
}

TEST_F(SetupRun, AFileThatCannotBeWrittenEndsWithAReportAndItsErrorNumber) {
    // A directory in the way stops the replace even for root.
    std::filesystem::create_directories(dir + "/TAMBLE.CFG/in-the-way");
    const int code = run_with_keys("C" + std::string(EXAMPLE_ANSWERS) + "XY");
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1);
    // The control file was completed before the failure and stays as written.
    EXPECT_EQ(read_file("TAMBLE.CTL"), EXAMPLE_CTL);
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/TAMBLE.CFG"));
    EXPECT_EQ(screen_cells(1, 1, 35), "ERROR: could not write TAMBLE.CFG: ");
    EXPECT_EQ(screen_row_text(1).find("Configuration Saved."), std::string::npos);
    EXPECT_EQ(screen.cursor_shape, CursorShape::Underline);
}

TEST_F(SetupRun, AControlFileThatCannotBeReadEndsBeforeAnythingIsWritten) {
    // Replacing it would lose the sysop's lines unseen.
    std::filesystem::create_directories(dir + "/TAMBLE.CTL/in-the-way");
    const int code = run_with_keys("C" + std::string(EXAMPLE_ANSWERS) + "XY");
    EXPECT_EQ(code, 5);
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/TAMBLE.CTL"));
    EXPECT_FALSE(exists("TAMBLE.CFG"));
    EXPECT_EQ(screen_cells(1, 1, 61),
              "ERROR: could not read TAMBLE.CTL: access denied (DOS error 5)");
    EXPECT_EQ(screen.cursor_shape, CursorShape::Underline);
}

TEST_F(SetupRun, AScoreFileThatCannotBeDeletedEndsWithAReport) {
    write_file("TAMBLE.USR", "x\r\n");
    std::filesystem::create_directories(dir + "/TAMBLE.WIN/in-the-way");
    const int code = run_with_keys("Ry");
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1);
    EXPECT_TRUE(exists("TAMBLE.USR"));
    EXPECT_EQ(screen_cells(1, 21, 36), "ERROR: could not delete TAMBLE.WIN: ");
}

TEST(FileFailureText, NamesTheFileAndTheError) {
    EXPECT_EQ(file_failure_text("write", "TAMBLE.CTL", 5),
              "ERROR: could not write TAMBLE.CTL: access denied (DOS error 5)");
    EXPECT_EQ(file_failure_text("delete", "TOP10.DAT", 101),
              "ERROR: could not delete TOP10.DAT: disk write error (DOS error 101)");
}
