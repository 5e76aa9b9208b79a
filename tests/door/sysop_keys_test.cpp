/*
 * Checks the scan-code and hot-key tables, then calls the help and shell actions directly and
 * compares the screen they leave with the one expected. The shell needs a terminal for the sysop,
 * so its test opens the console on a pty and keeps that open through all its cases. A last test
 * has no such terminal and expects a refusal that leaves the caller's port alone.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <stop_token>
#include <thread>

#include "door/system_info.h"
#include "platform/console/console.h"
#include "tests/door/watchdog_fixture.h"

namespace {

TEST(AltScanLetters, MapsEveryAltLetterScanCodeAndNothingElse) {
    int letters = 0;
    for (std::size_t scan_code = 0; scan_code < ALT_SCAN_LETTERS.size(); ++scan_code) {
        const char letter = ALT_SCAN_LETTERS[scan_code];
        if (letter == 0) continue;
        ++letters;
        // The way back from letter to code must give the same index, so a letter entered at two
        // codes fails at one of them. With the count of 26 below, each letter then has exactly one
        // code.
        EXPECT_EQ(alt_scan_code(letter), scan_code) << letter;
    }
    EXPECT_EQ(letters, 26);
    // Fixed points: the round trip alone would still pass if both directions were shifted alike.
    EXPECT_EQ(ALT_SCAN_LETTERS[16], 'Q');
    EXPECT_EQ(ALT_SCAN_LETTERS[38], 'L');
    EXPECT_EQ(ALT_SCAN_LETTERS[50], 'M');
}

TEST(Hotkeys, StartUpFillsTheFourSysopKeys) {
    // HOTKEYS is shared by all tests and some put their own actions in it, so it is filled afresh
    // before it is read.
    watchdog_reset();
    for (std::size_t slot = 0; slot < HOTKEYS.size(); ++slot) {
        const char letter = static_cast<char>('A' + slot);
        const Hotkey& key = HOTKEYS[slot];
        switch (letter) {
            case 'C':
                EXPECT_EQ(key.action, door_chat);
                EXPECT_EQ(key.name, "Forced Chat");
                break;
            case 'D':
                EXPECT_EQ(key.action, door_shell);
                EXPECT_EQ(key.name, "Drop To Dos");
                break;
            case 'H':
                EXPECT_EQ(key.action, door_hotkey_help);
                EXPECT_EQ(key.name, "Help");
                break;
            case 'I':
                EXPECT_EQ(key.action, show_system_info);
                EXPECT_EQ(key.name, "System Info");
                break;
            // An unused slot needs a null action as well as an empty name: the key wait hands a
            // key with a null action on to the game.
            default:
                EXPECT_EQ(key.action, nullptr) << letter;
                EXPECT_EQ(key.name, "") << letter;
        }
    }
}

class SysopKeysTest : public WatchdogTest {
  protected:
    // A game screen to come back to: text on every row, the status row included. What is
    // expected back is that screen with the key's two announcement lines below the cursor.
    void paint_game_screen(const std::string& announcement) {
        local_set_fore(14);
        local_set_back(1);
        for (int row = 1; row <= 24; ++row) {
            screen_goto(1, row);
            screen_write("game row " + std::to_string(row));
        }
        // Drawn before the copy is taken, so that the status row belongs to the screen expected
        // back.
        door_update_status();
        screen_goto(12, 9);
        // The announcement is written on the live screen only to record the result, then this copy
        // undoes it. From row 9 the announcement lands on row 10 and the cursor ends on row 11.
        const TextScreen painted = screen;
        screen_writeln("");
        screen_writeln(announcement);
        expected_ = screen;
        screen = painted;
    }
    // Compares cells and cursor only; the current colours are not part of it, so the help test
    // checks them separately.
    bool game_screen_back() const {
        return screen.cells == expected_.cells && screen.cursor_column == expected_.cursor_column &&
               screen.cursor_row == expected_.cursor_row;
    }

  private:
    TextScreen expected_;
};

TEST_F(SysopKeysTest, HelpBoxListsTheKeys) {
    screen_clear_window();
    // Only draws the box and does not wait for a key, so the test can read the screen straight
    // away.
    draw_hotkey_help();
    const char* rows[] = {
        "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
        "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
        "\xB3 Linkwright Hot-Key Help Info \xB3",
        "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
        "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
        "",
        "UP-ARR: Time limit + 2",
        "DN-ARR: Time limit - 2",
        "ALT-C:  Forced Chat",
        "ALT-D:  Drop To Dos",
        "ALT-H:  Help",
        "ALT-I:  System Info",
    };
    for (int row = 1; row <= 10; ++row) {
        const std::string expected = rows[row - 1];
        // Padded to the full 80 columns, so that stray text to the right of a line fails too.
        EXPECT_EQ(screen_row_text(row), expected + std::string(80 - expected.size(), ' ')) << row;
    }
    EXPECT_EQ(screen_row_text(20).substr(0, 23), "- Any key to continue -");
    // The low four bits of the attribute are the foreground colour; the background is left out of
    // the comparison.
    EXPECT_EQ(screen_cell(1, 1).attr & 0x0F, 14);
    EXPECT_EQ(screen_cell(1, 5).attr & 0x0F, 11);   // UP-ARR:
    EXPECT_EQ(screen_cell(9, 5).attr & 0x0F, 7);    // Time limit + 2
    EXPECT_EQ(screen_cell(7, 7).attr & 0x0F, 11);   // ALT-C:  (its two blanks)
    EXPECT_EQ(screen_cell(9, 7).attr & 0x0F, 7);    // Forced Chat
    EXPECT_EQ(screen_cell(1, 20).attr & 0x0F, 10);  // - Any key to continue -
}

TEST_F(SysopKeysTest, HelpWaitsForOneLocalKeyAndPutsTheScreenBack) {
    remote_caller();
    paint_game_screen("Sysop using system, please stand-by....");
    fake_port.incoming = "c";  // the caller cannot close the box
    keyboard_push_extended(scan::LEFT);
    // A second key behind the first shows whether the box takes too much. An extended key is
    // queued as a zero and a scan code, and leaving half of it would make the next read return
    // something other than r.
    keyboard_push_text("r");
    door_hotkey_help();
    EXPECT_TRUE(game_screen_back());
    EXPECT_EQ(terminal.local_fore, 14);
    EXPECT_EQ(terminal.local_back, 1);
    EXPECT_EQ(screen.attr, 0x1E);
    EXPECT_EQ(fake_port.incoming, "c");
    EXPECT_TRUE(keyboard_key_pressed());  // only the one extended key was taken
    EXPECT_EQ(keyboard_read_key(), 'r');
    // The caller is sent the announcement alone, nothing of the help box.
    EXPECT_EQ(fake_port.sent, "\r\nSysop using system, please stand-by....\r\n");
}

// The console on a pty of the test's own, as a terminal of the sysop's; what it is sent is read
// and dropped on a thread, so that painting never blocks.
class SysopsTerminal {
  public:
    SysopsTerminal() {
        // O_NOCTTY keeps the pty from becoming the test program's controlling terminal. The other
        // end can be opened only after grantpt and unlockpt; if a step fails the console is not
        // opened here, and the test asserts console_attached before it goes on.
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        // The rows come first in winsize: 25 rows of 80 columns.
        const winsize size{25, 80, 0, 0};
        ioctl(master_, TIOCSWINSZ, &size);
        setenv("TAMBLE_CONSOLE", ptsname(master_), 1);
        setenv("TERM", "xterm", 1);
        // Started before console_open, so that whatever opening the console writes is already
        // being drained.
        reader_ = std::jthread([fd = master_](std::stop_token stop) {
            char buffer[4096];
            while (!stop.stop_requested()) {
                pollfd ready{fd, POLLIN, 0};
                // The wait is limited to 20 ms so that a stop request is noticed; a plain blocking
                // read could keep the join in the destructor waiting for ever.
                if (poll(&ready, 1, 20) > 0 && read(fd, buffer, sizeof buffer) <= 0) return;
            }
        });
        console_open();
    }
    // The order matters: the console closes while its output is still being read, the assignment
    // then stops and joins the thread, and the descriptor is closed last, when the thread can no
    // longer use it.
    ~SysopsTerminal() {
        console_close();
        reader_ = {};
        unsetenv("TAMBLE_CONSOLE");
        if (master_ >= 0) close(master_);
    }
    // A copy would close the same descriptor a second time.
    SysopsTerminal(const SysopsTerminal&) = delete;
    SysopsTerminal& operator=(const SysopsTerminal&) = delete;

  private:
    int master_ = -1;
    std::jthread reader_;
};

TEST_F(SysopKeysTest, ShellClosesThePortRunsTheInterpreterAndComesBack) {
    struct Case {
        bool local;
        const char* comspec;
        std::vector<std::string> calls;
    };
    // A remote call gives up the port for the shell and opens it again on the same number, even
    // when the interpreter cannot be started. A local call leaves the port alone.
    const Case cases[] = {
        {false, "/bin/true", {"close", "open 2"}},
        {false, "/nonexistent/command.com", {"close", "open 2"}},
        {true, "/bin/true", {}},
    };
    const char* old = std::getenv("COMSPEC");
    // Copied at once, because the setenv calls below may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    const SysopsTerminal sysop;
    ASSERT_TRUE(console_attached());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comspec);
        // The recorded calls and sent bytes would otherwise pile up from case to case.
        fake_port_reset();
        c.local ? local_caller() : remote_caller();
        door_info.com_port = 2;
        setenv("COMSPEC", c.comspec, 1);
        paint_game_screen("Sysop dropping to Dos, please stand-by....");
        door_shell();
        EXPECT_EQ(fake_port.calls, c.calls);
        EXPECT_TRUE(game_screen_back());
        EXPECT_EQ(fake_port.sent,
                  c.local ? "" : "\r\nSysop dropping to Dos, please stand-by....\r\n");
    }
    old ? setenv("COMSPEC", saved.c_str(), 1) : unsetenv("COMSPEC");
}

// Without a terminal of the sysop's the shell would have nowhere to run but the caller's line.
TEST_F(SysopKeysTest, WithoutTheSysopsTerminalThereIsNoShell) {
    remote_caller();
    // An interpreter that does exist, so the refusal can only come from the lack of a terminal.
    setenv("COMSPEC", "/bin/true", 1);
    screen_goto(1, 5);
    door_shell();
    // The check for a terminal comes before the port is closed, so a refusal leaves the caller
    // connected and unaware.
    EXPECT_TRUE(fake_port.calls.empty());
    EXPECT_EQ(fake_port.sent, "");
    EXPECT_EQ(screen_row_text(6).substr(0, 61),
              "No DOS shell: the sysop's console has no terminal of its own.");
    unsetenv("COMSPEC");
}

}  // namespace
