// Door start-up and shutdown: the order of the steps as the caller, the screen and the exit
// chain see them.

#include "door/door_start.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door/door_info.h"
#include "door/door_reset.h"
#include "door/exit_codes.h"
#include "door/status_line.h"
#include "door/terminal.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/process.h"
#include "tests/support/fake_port.h"
#include "tests/support/test_env.h"

namespace {

// Counts the runs of earlier_handler. fresh() sets it to 0 and expect_screen_restored() wants
// exactly 1, so a shutdown that drops the handler installed before door_start, or runs it twice,
// fails.
int earlier_handler_runs = 0;
void earlier_handler() {
    ++earlier_handler_runs;
}

std::string door_sys(const char* port, const char* baud) {
    std::vector<std::string> lines(20, "0");
    lines[0] = port;
    lines[4] = baud;
    lines[9] = "Mary Ann Lee";
    lines[18] = "45";
    lines[19] = "GR";
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

class DoorStartTest : public DoorTest {
  protected:
    void SetUp() override {
        DoorTest::SetUp();
        fresh();
    }
    // Program start for one case of a table: nothing known yet, one handler in the exit chain.
    void fresh() {
        process_reset();
        process_set_test_mode(true);
        door_reset_all();
        fake_port_reset();
        screen_reset();
        keyboard_clear();
        // The error_code overload keeps remove from throwing when there is no control file. A drop
        // file from an earlier case is not removed here, so a case that needs one writes its own.
        std::error_code ignored;
        std::filesystem::remove("TAMBLE.CTL", ignored);
        earlier_handler_runs = 0;
        set_exit_proc(earlier_handler);
    }
    // door_start with these parameters; the exit code when start-up ended the run, else -1.
    int start(const std::vector<std::string>& params) {
        set_params(params);
        return run_to_end([] { door_start("TAMBLE.CTL"); });
    }
    // Ends the run inside run_to_end, so the exit chain runs and the exit code comes back to the
    // test instead of ending the test program.
    int finish() {
        return run_to_end([] { end_program(0); });
    }
    bool screen_shows(const std::string& text) const {
        // Rows count from 1 up to the current screen.rows, so a 50-row screen is searched whole.
        // Rows are searched one by one: text that wraps onto the next row is not found.
        for (int row = 1; row <= screen.rows; ++row) {
            if (screen_row_text(row).find(text) != std::string::npos) return true;
        }
        return false;
    }
    void expect_screen_restored() {
        EXPECT_EQ(screen.mode, ScreenMode::Color80x25);
        EXPECT_EQ(screen.rows, 25);
        EXPECT_EQ(screen.cursor_shape, CursorShape::Underline);
        EXPECT_EQ(earlier_handler_runs, 1);
    }
};

TEST_F(DoorStartTest, LocalLogonRunNeedsNoPort) {
    write_file("TAMBLE.CTL", "BBSTYPE LOCAL\r\nSYSOPFIRST Ann\r\n");
    // The name has to wait in the keyboard buffer before start(), because the local logon reads it
    // while door_start runs. Typed in lower case, it is expected in upper case.
    keyboard_push_text("bob smith\r");
    ASSERT_EQ(start({"/L"}), -1);
    EXPECT_EQ(door_info.user_first_name, "BOB");
    EXPECT_EQ(door_info.user_last_name, "SMITH");
    EXPECT_EQ(door_info.sysop_first_name, "Ann");
    EXPECT_TRUE(door_info.local_mode);
    EXPECT_EQ(door_info.node, 1);
    EXPECT_EQ(door_info.start_hour, 12);
    EXPECT_EQ(door_info.start_minute, 0);
    EXPECT_EQ(door_info.start_second, 0);
    EXPECT_EQ(terminal.screen_rows, 25);
    // The text window ends one row above the screen's last row, which stays free for the status
    // line.
    EXPECT_EQ(screen.window_bottom, 24);
    EXPECT_TRUE(terminal.more_enabled);
    EXPECT_EQ(terminal.line_count, 5);  // set to 1, then the four lines of the title block
    EXPECT_EQ(terminal.default_fore, 7);
    EXPECT_TRUE(keyboard_sysop_keys());
    EXPECT_TRUE(screen_shows("        User: BOB SMITH"));
    EXPECT_TRUE(fake_port.calls.empty());
    EXPECT_EQ(fake_port.sent, "");
    EXPECT_EQ(finish(), 0);
    EXPECT_TRUE(fake_port.calls.empty());
    EXPECT_EQ(fake_port.flush_count, 0);
    expect_screen_restored();
}

TEST_F(DoorStartTest, RemoteCallerGetsThePortAndItsClose) {
    struct Case {
        const char* control;
        const char* driver;
    };
    const Case cases[] = {{"BBSTYPE DOORSYS\r\n", "fossil"},
                          {"BBSTYPE DOORSYS\r\nINTERNAL\r\n", "internal"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        fresh();
        write_file("TAMBLE.CTL", c.control);
        // Written in lower case here and as DOOR.SYS in the local test below: start-up has to find
        // the drop file under either spelling.
        write_file("door.sys", door_sys("COM2:", "38400"));
        ASSERT_EQ(start({"/N2"}), -1);
        EXPECT_FALSE(door_info.local_mode);
        EXPECT_TRUE(door_info.ansi);
        EXPECT_EQ(door_info.node, 2);
        // The whole call list is compared, so the order counts: driver chosen, port opened, speed
        // set, and nothing more before the title block is sent.
        const std::vector<std::string> opened = {c.driver, "open 2", "baud 38400"};
        EXPECT_EQ(fake_port.calls, opened);
        // The caller's colours are reset first, then the title block follows.
        EXPECT_EQ(fake_port.sent.substr(0, 14), "\x1b[0;37m\x1b[40m\r\n");
        EXPECT_EQ(finish(), 0);
        EXPECT_EQ(fake_port.flush_count, 1);
        EXPECT_EQ(fake_port.calls.back(), "close");
        expect_screen_restored();
    }
}

// Drop files of today give speeds past 16 bits: the port and the sysop's listing get them whole.
TEST_F(DoorStartTest, ASpeedPast16BitsReachesThePortAndTheListingWhole) {
    struct Case {
        const char* speed;
        const char* port_call;
    };
    // Cut to 16 bits, 115200 would become 49664 and 230400 would become 33792, so both cases show
    // a speed that was narrowed on the way.
    const Case cases[] = {{"115200", "baud 115200"}, {"230400", "baud 230400"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        fresh();
        write_file("TAMBLE.CTL", "BBSTYPE DOORSYS\r\n");
        write_file("door.sys", door_sys("COM1:", c.speed));
        ASSERT_EQ(start({"/N1"}), -1);
        EXPECT_FALSE(door_info.local_mode);
        EXPECT_EQ(fake_port.calls, (std::vector<std::string>{"fossil", "open 1", c.port_call}));
        std::string listing;
        for (int row = 1; row <= 25; ++row)
            listing += screen_row_text(row) + "\n";
        // The blank after the speed ends the number, so a longer number that merely begins with
        // the same digits does not match.
        EXPECT_NE(listing.find(std::string("   Baud rate: ") + c.speed + " "), std::string::npos)
            << listing;
        EXPECT_EQ(finish(), 0);
    }
}

TEST_F(DoorStartTest, DropFileMarkedLocalKeepsTheKeysForADeclaredSysopOnly) {
    write_file("TAMBLE.CTL", "BBSTYPE DOORSYS\r\n");
    write_file("DOOR.SYS", door_sys("COM0:", "0"));
    ASSERT_EQ(start({"/N1"}), -1);
    // COM0 makes the run local just as /L does, but /L also turns the sysop keys on; here they
    // have to stay off.
    EXPECT_TRUE(door_info.local_mode);
    EXPECT_FALSE(keyboard_sysop_keys());
    EXPECT_EQ(finish(), 0);
    EXPECT_TRUE(fake_port.calls.empty());
    EXPECT_EQ(fake_port.flush_count, 0);
}

TEST_F(DoorStartTest, HelpRequestEndsBeforeTheDropFile) {
    for (const char* help : {"?", "/?"}) {
        SCOPED_TRACE(help);
        fresh();
        write_file("TAMBLE.CTL", "BBSTYPE DOORSYS\r\nMAXTIME 77\r\n");  // and no DOOR.SYS
        EXPECT_EQ(start({help}), 0);
        // The 77 from MAXTIME shows that the control file was read before help ended the run. Had
        // the missing drop file been looked for first, the exit code would not be 0.
        EXPECT_EQ(door_info.max_time, 77);
        EXPECT_FALSE(screen_shows("DOOR.SYS"));
        EXPECT_TRUE(fake_port.calls.empty());
        EXPECT_EQ(fake_port.sent, "");
        expect_screen_restored();
    }
}

TEST_F(DoorStartTest, EverySetupEndRunsTheShutdown) {
    struct Case {
        const char* name;
        const char* control;  // nullptr: no control file
        int code;
    };
    const Case cases[] = {
        {"missing control file", nullptr, EXIT_CONTROL_FILE_MISSING},
        {"bad BBSTYPE", "43LINE\r\nBBSTYPE NONE\r\n", EXIT_CONTROL_FILE_INVALID},
        {"STATUS alone", "STATUS\r\n", EXIT_CONTROL_FILE_INVALID},
        {"missing drop file", "43LINE\r\nBBSTYPE WILDCAT\r\n", EXIT_DROP_FILE_MISSING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // A null control text writes nothing and relies on fresh() having removed the file of the
        // case before.
        if (c.control != nullptr) write_file("TAMBLE.CTL", c.control);
        EXPECT_EQ(start({"/N1"}), c.code);
        EXPECT_TRUE(fake_port.calls.empty());
        expect_screen_restored();
    }
}

TEST_F(DoorStartTest, FortyThreeLinesPutsTheTextAreaAboveTheBottomRow) {
    write_file("TAMBLE.CTL", "43LINE\r\n");
    ASSERT_EQ(start({"/M"}), -1);
    EXPECT_EQ(screen.rows, 50);
    EXPECT_EQ(terminal.screen_rows, 50);
    EXPECT_EQ(screen.window_top, 1);
    EXPECT_EQ(screen.window_bottom, 49);
    // Drawing the status line writes to row 50, outside the text window, so the window must again
    // end at row 49 afterwards.
    door_update_status();
    EXPECT_EQ(screen_row_text(50).substr(0, 13), "SYSTEM MAINT ");
    EXPECT_EQ(screen.window_bottom, 49);
    EXPECT_EQ(finish(), 0);
    expect_screen_restored();
}

TEST_F(DoorStartTest, NodeIsNeverZero) {
    // An empty control file is enough for a /M run; a missing one would end start-up with
    // EXIT_CONTROL_FILE_MISSING.
    write_file("TAMBLE.CTL", "");
    ASSERT_EQ(start({"/M", "/N0"}), -1);
    EXPECT_EQ(door_info.node, 1);
    EXPECT_EQ(door_info.user_first_name, "SYSTEM");
}

}  // namespace
