// What start-up hands the watchdog: the system listing behind ALT-I, and no hot keys on a
// terminal that may be the caller's own.

#include "tests/e2e/watchdog_tmux.h"

namespace {

using namespace watchdog_tmux;

TEST_F(WatchdogTmux, SystemInformationOnTheLocalScreen) {
    start_at_menu();
    pane_.keys("M-i");
    EXPECT_TRUE(pane_.wait_text("Current System Information")) << pane_.text();
}

TEST_F(WatchdogTmux, ALocalDropFileRunHasNoHotKeysOrStatusLineOnItsTerminal) {
    start_local_drop_file("auto");
    pane_.keys("M-h");
    pane_.keys("Up");  // a caller's cursor key: no instructions, on to the menu
    pane_.type("n");
    // Had the help box opened, the n would have closed it and the menu would not
    // be there.
    ASSERT_TRUE(pane_.wait_text("uit:")) << pane_.text();
    EXPECT_EQ(pane_.text().find("Linkwright"), std::string::npos) << pane_.text();
    EXPECT_EQ(pane_.text().find("- Node 1"), std::string::npos) << pane_.text();
}

TEST_F(WatchdogTmux, ALocalDropFileRunHasHotKeysForADeclaredSysop) {
    start_local_drop_file("sysop");
    pane_.keys("M-h");
    EXPECT_TRUE(pane_.wait_text("Linkwright Hot-Key Help Info")) << pane_.text();
}

}  // namespace
