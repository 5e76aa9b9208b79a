// A fresh door directory as a sysop lays it out: the install puts the two programs and the
// shipped files in one place, and tambleset, run there, writes the door's settings beside them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "tambleset_example.h"
#include "tambleset_tmux.h"

using namespace tambleset_e2e;

namespace {

// The source tree, from the environment or else from the build tree's cache.
std::filesystem::path source_dir() {
    if (const char* dir = std::getenv("TAMBLE_SOURCE_DIR")) return dir;
    std::istringstream cache(read_whole_file(build_dir() / "CMakeCache.txt"));
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    for (std::string line; std::getline(cache, line);) {
        if (line.starts_with(key)) return line.substr(key.size());
    }
    return std::filesystem::current_path();
}

}  // namespace

TEST(TamblesetInstall, TheInstalledUtilityConfiguresItsOwnDirectory) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    ScratchDir door;
    const std::string install = "cmake --install " + shell_quote(build_dir().string()) +
                                " --prefix " + shell_quote(door.path().string()) + " >/dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0);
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

    TmuxProgram setup(door.path() / "tambleset", door.path());
    ASSERT_TRUE(setup.started());
    ASSERT_TRUE(setup.wait_for(MENU_TITLE)) << setup.screen_text();
    ASSERT_NO_FATAL_FAILURE(answer_the_questions(setup, "n\r", "1\r"));
    setup.type("X");
    EXPECT_EQ(setup.wait_exit(), 0);
    EXPECT_EQ(door.read("TAMBLE.CTL"), EXAMPLE_CTL);
    EXPECT_EQ(door.read("TAMBLE.CFG"), EXAMPLE_CFG);
}
