// The sysop's keys on a real terminal: status line, help, chat, shell and the arrows.

#include "tests/e2e/watchdog_tmux.h"

namespace {

using namespace watchdog_tmux;

TEST_F(WatchdogTmux, StatusLineOnTheBottomRowInTheStatusColours) {
    start_at_menu();
    const std::string status = pane_.row(25);
    EXPECT_EQ(status.rfind("JORVA MELKE", 0), 0u) << status;
    EXPECT_NE(status.find("Tamble v1.7 - Node 1"), std::string::npos) << status;
    // Black (30) on light grey (47), as STATFORE 0 and STATBACK 7 ask.
    const std::string coloured = pane_.row_with_colours(25);
    const std::set<int> codes = sgr_codes_before(coloured, "JORVA");
    EXPECT_TRUE(codes.count(30) && codes.count(47)) << coloured;
}

TEST_F(WatchdogTmux, HelpBoxAndBack) {
    start_at_menu();
    pane_.keys("M-h");
    ASSERT_TRUE(pane_.wait_text("Linkwright Hot-Key Help Info")) << pane_.text();
    // The box's title can reach the pane before its last line.
    ASSERT_TRUE(pane_.wait_text("- Any key to continue -")) << pane_.text();
    const std::string box = pane_.text();
    for (const char* line :
         {"UP-ARR: Time limit + 2", "DN-ARR: Time limit - 2", "ALT-C:  Forced Chat",
          "ALT-D:  Drop To Dos", "ALT-H:  Help", "ALT-I:  System Info", "- Any key to continue -"})
        EXPECT_NE(box.find(line), std::string::npos) << line << "\n" << box;
    pane_.type("x");
    ASSERT_TRUE(pane_.wait_gone("Linkwright Hot-Key Help Info")) << pane_.text();
    EXPECT_NE(pane_.text().find("uit:"), std::string::npos) << pane_.text();
    EXPECT_NE(pane_.row(25).find("JORVA MELKE"), std::string::npos);
}

TEST_F(WatchdogTmux, ForcedChat) {
    start_at_menu();
    pane_.keys("M-c");
    ASSERT_TRUE(pane_.wait_text("Chat mode enabled. ESC exits.")) << pane_.text();
    pane_.type("hello caller");
    ASSERT_TRUE(pane_.wait_text("hello caller")) << pane_.text();
    pane_.keys("Escape");
    // Chat echoes its closing escape (the glyph U+2190); a key sent sooner would make ALT-X.
    ASSERT_TRUE(pane_.wait_text("hello caller\xE2\x86\x90")) << pane_.text();
    // Back at the menu: its next key is the game's again.
    pane_.type("x");
    ASSERT_TRUE(pane_.wait_gone("Chat mode enabled.")) << pane_.text();
    EXPECT_TRUE(pane_.wait_text("uit:")) << pane_.text();
}

TEST_F(WatchdogTmux, ShellAndBackWithTheGameScreenRestored) {
    start_at_menu();
    const std::string menu_row = pane_.row(18);
    pane_.keys("M-d");
    ASSERT_TRUE(pane_.wait_text("SYSOP-SHELL:")) << pane_.text();
    pane_.type("echo SHELL-$((6*7))");
    pane_.keys("Enter");
    ASSERT_TRUE(pane_.wait_text("SHELL-42")) << pane_.text();
    pane_.type("exit");
    pane_.keys("Enter");
    ASSERT_TRUE(pane_.wait_gone("SHELL-42")) << pane_.text();
    ASSERT_TRUE(pane_.wait_for([&] { return pane_.row(18) == menu_row; })) << pane_.text();
    EXPECT_NE(pane_.row(25).find("JORVA MELKE"), std::string::npos);
}

TEST_F(WatchdogTmux, TheStatusClockRunsWhileTheDoorWaits) {
    start_at_menu();
    const std::string first = pane_.row(25).substr(69);
    EXPECT_TRUE(pane_.wait_for([&] { return pane_.row(25).substr(69) != first; })) << first << "\n"
                                                                                   << pane_.text();
}

TEST_F(WatchdogTmux, UpAndDownArrowsChangeTheCallersTime) {
    start_at_menu();
    const int minutes = status_minutes();
    pane_.keys("Up");
    pane_.keys("Up");
    // Four more minutes, or three when a minute of the call ran out meanwhile.
    EXPECT_TRUE(pane_.wait_for([&] { return status_minutes() >= minutes + 3; })) << pane_.text();
    pane_.keys("Down");
    EXPECT_TRUE(pane_.wait_for([&] { return status_minutes() <= minutes + 2; })) << pane_.text();
}

}  // namespace
