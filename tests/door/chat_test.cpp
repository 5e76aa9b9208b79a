#include "tests/door/watchdog_fixture.h"

namespace {

// Lets the caller type only after the sysop's keys: a local ALT-Q queues the caller's bytes.
std::string caller_script;
void caller_types() {
    fake_port.incoming += caller_script;
}

class ChatTest : public WatchdogTest {
  protected:
    void SetUp() override {
        WatchdogTest::SetUp();
        remote_caller();
        HOTKEYS['Q' - 'A'].action = caller_types;
        screen_goto(1, 1);
    }
    // The caller's side of the chat, as typed in one go and ended by escape.
    static void caller_chat(const std::string& typed) {
        fake_port.incoming = typed + "\x1b";
        door_chat();
    }
    static std::string row(int n) { return screen_row_text(n); }
};

TEST_F(ChatTest, ColoursFollowTheSideThatTypes) {
    keyboard_push_text("s");
    keyboard_push_extended(alt_scan_code('Q'));
    caller_script = "c\x1b";
    door_chat();
    EXPECT_EQ(fake_port.sent,
              "\r\n"
              "\x1b[1;31m"  // light red
              "Chat mode enabled. ESC exits.\r\n"
              "\x1b[1;34m"  // light blue: the sysop's side
              "s"
              "\x1b[1;33m"  // yellow: the caller's side
              "c\x1b"
              "\x1b[0;37m");  // back to the default colour
    EXPECT_EQ(row(2), "Chat mode enabled. ESC exits." + std::string(51, ' '));
    EXPECT_EQ(screen_cell(1, 3).attr & 0x0F, 9);
    EXPECT_EQ(screen_cell(2, 3).attr & 0x0F, 14);
}

TEST_F(ChatTest, ALineRunningPastColumn75BreaksAtItsLastSpace) {
    std::string words;
    for (int i = 0; i < 14; ++i)
        words += "abcd ";  // columns 1 to 70
    // "wrx", a backspace taking the x out of the word, and the word running on past column 75.
    caller_chat(words + "wrx\bapping on");
    EXPECT_EQ(row(3), words + std::string(10, ' '));
    EXPECT_EQ(row(4).substr(0, 11), "wrapping on");
    EXPECT_NE(fake_port.sent.find("\b \b\b \b\b \b\b \b\b \b\r\nwrapp"), std::string::npos);
}

TEST_F(ChatTest, AWordWithoutSpacesBreaksAfterColumn75) {
    caller_chat(std::string(80, 'x') + "\ry");
    EXPECT_EQ(row(3), std::string(75, 'x') + std::string(5, ' '));
    EXPECT_EQ(row(4).substr(0, 6), "xxxxx ");
    EXPECT_EQ(row(5).substr(0, 1), "y");  // carriage return: a new line
}

TEST_F(ChatTest, BackspaceErasesOnBothScreens) {
    caller_chat("ab\b");
    EXPECT_EQ(row(3).find('b'), std::string::npos);
    EXPECT_NE(fake_port.sent.find("ab\b \b"), std::string::npos);
}

}  // namespace
