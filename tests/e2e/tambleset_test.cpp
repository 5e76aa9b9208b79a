// tambleset as the sysop runs it: a real terminal (a tmux pane), keys typed, the files it writes
// and deletes, and its exit status.

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "tambleset_example.h"
#include "tambleset_tmux.h"

using namespace tambleset_e2e;

namespace {

// Types keys into the configuration utility in a tmux pane and checks its screens, its exit status
// and the files it writes or deletes. The fixture starts the program in an empty scratch directory
// and lets a test begin only when the main menu shows. Tests then give the shared example answers
// or their own, and wait for the program to end before they judge its final files.
class TamblesetRun : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip or a failed ASSERT in SetUp keeps the test body from running, so the bodies can
        // use program_ without a null check.
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
        program_ = std::make_unique<TmuxProgram>(build_dir() / "setup" / "tambleset", dir_.path());
        ASSERT_TRUE(program_->started());
        ASSERT_TRUE(program_->wait_for(MENU_TITLE)) << program_->screen_text();
    }

    // Declared before program_ and so destroyed after it: the tmux server is gone before its
    // working directory is removed.
    ScratchDir dir_;
    // Held by pointer because constructing it launches the program, which has to wait for the tmux
    // check.
    std::unique_ptr<TmuxProgram> program_;
};

}  // namespace

TEST_F(TamblesetRun, TheMainMenuOnTheTerminal) {
    std::string edge;
    // 78 dashes and two corners fill the 80 columns.
    for (int i = 0; i < 78; ++i)
        edge += "─";
    const std::vector<std::string> rows = program_->rows();
    EXPECT_EQ(rows[0], "┌" + edge + "┐");
    EXPECT_EQ(rows[2], "│ Tamble Configuration/Utility Program" + std::string(41, ' ') + "│");
    // Rows count from 1 as on the screen, while the vector counts from 0: row 6 is rows[5].
    const std::pair<int, std::string_view> entries[] = {
        {6, " [C] Configure Tamble to your system and your preferences.  Creates"},
        {7, "     TAMBLE.CTL and TAMBLE.CFG files."},
        {12, " [R] Reset Tamble (including Overall Winners)."},
        {14, " [Q] Quit without saving Configuration Files."},
        {16, " [X] Exit and Save the Configuration Files"},
    };
    for (const auto& [row, text] : entries) {
        EXPECT_TRUE(rows[static_cast<std::size_t>(row - 1)].starts_with("│" + std::string(text)))
            << rows[static_cast<std::size_t>(row - 1)];
    }
    EXPECT_EQ(rows[17], "└" + edge + "┘");
    program_->type("q");
    EXPECT_EQ(program_->wait_exit(), 0);
}

TEST_F(TamblesetRun, TheExampleConfigurationIsSavedWithDosLineEnds) {
    // An ASSERT inside the helper returns only from the helper; this wrapper stops the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(answer_the_questions(*program_, "n\r", "1\r"));
    ASSERT_NO_FATAL_FAILURE(save_after_summary(*program_));
    EXPECT_EQ(program_->wait_exit(), 0);
    EXPECT_EQ(dir_.read("TAMBLE.CTL"), EXAMPLE_CTL);
    EXPECT_EQ(dir_.read("TAMBLE.CFG"), EXAMPLE_CFG);
    // The closing messages stay on the terminal after the utility has given its screen back.
    const std::string after = program_->screen_text();
    EXPECT_NE(after.find("■ Configuration Saved."), std::string::npos) << after;
    EXPECT_NE(after.find("■ Tamble Configuration Completed."), std::string::npos) << after;
    // The missing title shows that the menu screen was taken down and the messages were not just
    // printed over it.
    EXPECT_EQ(after.find(MENU_TITLE), std::string::npos) << after;
}

TEST_F(TamblesetRun, OffTheListAnswersAreAskedAgain) {
    // Each wrong answer is taken on its own and asked again; were one taken, every later answer
    // would shift to the wrong question and the files would differ.
    ASSERT_NO_FATAL_FAILURE(answer_the_questions(*program_, "\rmaybe\rn\r", "11\r-1\r1\r"));
    ASSERT_NO_FATAL_FAILURE(save_after_summary(*program_));
    EXPECT_EQ(program_->wait_exit(), 0);
    EXPECT_EQ(dir_.read("TAMBLE.CTL"), EXAMPLE_CTL);
    EXPECT_EQ(dir_.read("TAMBLE.CFG"), EXAMPLE_CFG);
}

TEST_F(TamblesetRun, ABadAnswerSaysWhyAndEscGoesBackToTheMenu) {
    TmuxProgram& p = *program_;
    p.type("C");
    ASSERT_TRUE(p.wait_for_at(20, 7, "Enter Sysop's First Name: ")) << p.screen_text();
    p.type("AAA\rBBB\rCCC DDD\r");
    ASSERT_TRUE(p.wait_for_at(20, 13, "Enter ComPort: ")) << p.screen_text();
    // 9 is a number outside the range and "two" is no number at all, and each has its own message
    // on row 20.
    p.type("9\r");
    ASSERT_TRUE(p.wait_for_at(20, 20, "The COM port is 1, 2, 3 or 4.")) << p.screen_text();
    p.type("two\r");
    ASSERT_TRUE(p.wait_for_at(20, 20, "Please type a whole number, digits only."))
        << p.screen_text();
    // Esc leaves the questions: the menu again, and nothing held for X to write.
    p.type("\x1b");
    ASSERT_TRUE(p.wait_for(MENU_TITLE)) << p.screen_text();
    // With no answers held, X ends the program without the "Write these files?" question.
    p.type("X");
    EXPECT_EQ(p.wait_exit(), 0);
    EXPECT_TRUE(dir_.empty());
    EXPECT_TRUE(p.wait_for("■ Tamble Configuration Completed.")) << p.screen_text();
}

TEST_F(TamblesetRun, TheSavedSettingsAreOfferedAndEnterKeepsThem) {
    // A line the sysop added by hand, with a Linux editor's line end, outlives the save.
    dir_.write("TAMBLE.CTL", std::string(EXAMPLE_CTL) + "LOGFILE OFF\n");
    // SetUp has already brought the menu up, so the offers below depend on the files being read
    // after that, not at program start.
    dir_.write("TAMBLE.CFG", EXAMPLE_CFG);
    TmuxProgram& p = *program_;
    p.type("C");
    // Listed in the order of asking. Row 7 follows row 18 because the questions go on to a second
    // screen.
    const std::tuple<int, int, std::string_view> offers[] = {
        {20, 7, "Enter Sysop's First Name: AAA"},
        {20, 9, "Enter Sysop's Last Name: BBB"},
        {20, 11, "Enter BBS Name: CCC DDD"},
        {20, 13, "Enter ComPort: 2"},
        {20, 15, "Do you run in Mononchrome? (Y/N) N"},
        {15, 18, "Enter BBS Type: 1"},
        {15, 7, "Times allowed to play per day?: 3"},
        {15, 8, "Starting cash for new players?: 500"},
        {15, 10, "Value of Bonus Card #1?: 10"},
        {15, 15, "Value of Bonus Card #6?: 100"},
    };
    // Row 10 gets five Enters: one for card 1 and four for cards 2 to 5. The loop then meets card
    // 6 on row 15.
    for (const auto& [column, row, offer] : offers) {
        ASSERT_TRUE(p.wait_for_at(column, row, offer)) << p.screen_text();
        // Bonus cards 2 to 5 come between the last two rows of the table.
        p.type(row == 10 && column == 15 ? "\r\r\r\r\r" : "\r");
    }
    ASSERT_TRUE(p.wait_for(MENU_TITLE)) << p.screen_text();
    p.type("X");
    ASSERT_TRUE(p.wait_for("Write these files? (Y/N)")) << p.screen_text();
    EXPECT_TRUE(p.wait_for("  SYSOPFIRST AAA")) << p.screen_text();
    EXPECT_TRUE(p.wait_for("   500  starting cash for new players")) << p.screen_text();
    EXPECT_TRUE(p.wait_for("then 1 line of your own, kept as it is: LOGFILE")) << p.screen_text();
    // Declining returns to the menu but keeps the answers, since the save below works without
    // asking the questions again.
    p.type("n");
    ASSERT_TRUE(p.wait_for(MENU_TITLE)) << p.screen_text();
    ASSERT_NO_FATAL_FAILURE(save_after_summary(p));
    EXPECT_EQ(p.wait_exit(), 0);
    // The added line keeps its text and its place at the end, but its "\n" comes back as "\r\n".
    EXPECT_EQ(dir_.read("TAMBLE.CTL"), std::string(EXAMPLE_CTL) + "LOGFILE OFF\r\n");
    EXPECT_EQ(dir_.read("TAMBLE.CFG"), EXAMPLE_CFG);
}

TEST_F(TamblesetRun, SaveAtOnceWritesNothing) {
    program_->type("X");
    EXPECT_EQ(program_->wait_exit(), 0);
    EXPECT_TRUE(dir_.empty());
}

TEST_F(TamblesetRun, QuitAfterConfiguringWritesNothing) {
    // Same answers as the saved example, but left with Q: they stay in memory until a save is
    // confirmed.
    ASSERT_NO_FATAL_FAILURE(answer_the_questions(*program_, "n\r", "1\r"));
    program_->type("Q");
    EXPECT_EQ(program_->wait_exit(), 0);
    EXPECT_TRUE(dir_.empty());
}

TEST_F(TamblesetRun, ResetAsksAndDeletesOnlyTheScoreFilesPresent) {
    // Two score files to delete and two settings files that must come through unchanged.
    dir_.write("TAMBLE.USR", " \r\n0\r\n0\r\n0\r\n");
    dir_.write("TAMBLE.TIM", "3\r\n");
    dir_.write("TAMBLE.CTL", "BBSTYPE LOCAL\r\n");
    dir_.write("TAMBLE.CFG", "500\r\n");
    TmuxProgram& p = *program_;
    p.type("R");
    ASSERT_TRUE(p.wait_for_at(1, 20, "Are you sure [y/N]")) << p.screen_text();
    p.type("n");
    // The menu drawn anew has no question below its frame.
    ASSERT_TRUE(p.wait_gone("Are you sure")) << p.screen_text();
    EXPECT_TRUE(dir_.has("TAMBLE.USR"));
    EXPECT_TRUE(dir_.has("TAMBLE.TIM"));
    // The earlier question had to vanish first, or the wait below could be met by the old text.
    p.type("R");
    ASSERT_TRUE(p.wait_for_at(1, 20, "Are you sure [y/N]")) << p.screen_text();
    p.type("y");
    // Typed without a wait; wait_exit makes sure that the deletion is over before the files are
    // checked.
    p.type("Q");
    EXPECT_EQ(p.wait_exit(), 0);
    EXPECT_FALSE(dir_.has("TAMBLE.USR"));
    EXPECT_FALSE(dir_.has("TAMBLE.TIM"));
    EXPECT_EQ(dir_.read("TAMBLE.CTL"), "BBSTYPE LOCAL\r\n");
    EXPECT_EQ(dir_.read("TAMBLE.CFG"), "500\r\n");
}

TEST_F(TamblesetRun, AFileThatCannotBeWrittenEndsWithANonZeroStatus) {
    // A directory in the way of TAMBLE.CFG stops its replace, even for root.
    std::filesystem::create_directories(dir_.path() / "TAMBLE.CFG" / "in-the-way");
    ASSERT_NO_FATAL_FAILURE(answer_the_questions(*program_, "n\r", "1\r"));
    ASSERT_NO_FATAL_FAILURE(save_after_summary(*program_));
    const int status = program_->wait_exit();
    EXPECT_NE(status, 0);
    // wait_exit gives -1 when the time runs out, which would pass the check for non-zero.
    EXPECT_NE(status, -1);
    // The failure on TAMBLE.CFG does not undo TAMBLE.CTL, which is there in full.
    EXPECT_EQ(dir_.read("TAMBLE.CTL"), EXAMPLE_CTL);
    EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "TAMBLE.CFG"));
}
