// A fresh door directory as a sysop lays it out: the install puts the two programs and the
// shipped files in one place, tambleset, run there, writes the door's settings beside them, and
// the door plays with them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tambleset_example.h"
#include "tambleset_tmux.h"

using namespace tambleset_e2e;

namespace {

// What `make install` does, into `door`: the programs and the shipped screen and text files.
void install_door(const ScratchDir& door) {
    const std::string install = "cmake --install " + shell_quote(build_dir().string()) +
                                " --prefix " + shell_quote(door.path().string()) + " >/dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0);
}

// The installed tambleset, run in its own directory with the example answers, then X.
void configure_example(const ScratchDir& door) {
    TmuxProgram setup(door.path() / "tambleset", door.path());
    ASSERT_TRUE(setup.started());
    ASSERT_TRUE(setup.wait_for(MENU_TITLE)) << setup.screen_text();
    ASSERT_NO_FATAL_FAILURE(answer_the_questions(setup, "n\r", "1\r"));
    ASSERT_NO_FATAL_FAILURE(save_after_summary(setup));
    ASSERT_EQ(setup.wait_exit(), 0);
}

}  // namespace

TEST(TamblesetInstall, TheInstalledUtilityConfiguresItsOwnDirectory) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    ScratchDir door;
    ASSERT_NO_FATAL_FAILURE(install_door(door));
    for (const char* program : {"tamble", "tambleset"}) {
        const auto perms = std::filesystem::status(door.path() / program).permissions();
        EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none)
            << program;
    }
    for (const auto& entry : std::filesystem::directory_iterator(source_dir() / "data")) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".ANS" || extension == ".DOC") {
            EXPECT_TRUE(door.has(entry.path().filename().string())) << entry.path().filename();
        }
    }
    // tambleset makes the settings; the install ships none that it would only overwrite.
    EXPECT_FALSE(door.has("TAMBLE.CTL"));
    EXPECT_FALSE(door.has("TAMBLE.CFG"));

    ASSERT_NO_FATAL_FAILURE(configure_example(door));
    EXPECT_EQ(door.read("TAMBLE.CTL"), EXAMPLE_CTL);
    EXPECT_EQ(door.read("TAMBLE.CFG"), EXAMPLE_CFG);
}

TEST(TamblesetInstall, TheDoorPlaysWithWhatTamblesetWrote) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    ScratchDir door;
    ASSERT_NO_FATAL_FAILURE(install_door(door));
    ASSERT_NO_FATAL_FAILURE(configure_example(door));

    TmuxProgram game(door.path() / "tamble", door.path(), "/L", "TAMBLE_CLOCK_RATE=50");
    ASSERT_TRUE(game.started());
    // The sysop's names come from TAMBLE.CTL.
    ASSERT_TRUE(game.wait_for("(or leave blank for AAA BBB):")) << game.screen_text();
    game.type("\r");
    ASSERT_TRUE(game.wait_for("Would you like Instructions? (y/N):")) << game.screen_text();
    game.type("n");
    // The starting cash and the plays per day come from TAMBLE.CFG.
    EXPECT_TRUE(game.wait_for("Bankroll $500 ")) << game.screen_text();
    EXPECT_TRUE(game.wait_for("Games Allowed Per Day: 3 ")) << game.screen_text();
}
