// The caller's terminal never reaches the sysop's keys or a shell, whatever the line setting
// calls it; the sysop's shell runs on the sysop's terminal alone; a line that is not there is
// said on standard error, but never on the caller's own terminal; a stop gives the caller's
// terminal back and a continue takes it again.
// Each through the real door, the caller on a pty as BBS software starts a native door.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "tests/reliability/door_process.h"
#include "tests/reliability/process_listing.h"

namespace {

// What a terminal sends for ALT-A .. ALT-Z, and the PC codes of the ALT-letters (NUL and the
// scan code) a caller could forge.
std::string every_alt_key() {
    std::string keys;
    for (char letter = 'a'; letter <= 'z'; ++letter)
        keys += std::string("\x1b") + letter;
    for (int scan : {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                     33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50})
        keys += std::string(1, '\0') + static_cast<char>(scan);
    return keys;
}

// A command interpreter that leaves a mark when it runs.
std::string marking_shell(const DoorDirectory& dir) {
    const std::string path = dir.file("marking-shell");
    dir.write("marking-shell", "#!/bin/sh\necho ran > " + dir.file("SHELL-RAN") + "\n");
    chmod(path.c_str(), 0755);
    return path;
}

// The caller at the bet line, where every key the caller sends is echoed.
void reach_bet_line(DoorProcess& door) {
    ASSERT_TRUE(door.wait_for("Instructions? (y/N): ")) << door.output();
    door.type("n");
    ASSERT_TRUE(door.wait_for("]uit: ")) << door.output();
    door.type("p");
    ASSERT_TRUE(door.wait_for("]hange Card: ")) << door.output();
}

// Every line setting that names the terminal on the door's standard input/output, with the
// console left to find its terminal (auto), declared the sysop's, or named by the caller's own
// device path.
struct CallersTerminalCase {
    const char* com1;
    const char* console;
};

void PrintTo(const CallersTerminalCase& row, std::ostream* out) {
    *out << "TAMBLE_COM1=" << row.com1 << " TAMBLE_CONSOLE=" << row.console;
}

class CallersTerminal : public ::testing::TestWithParam<CallersTerminalCase> {};

TEST_P(CallersTerminal, NoAltKeyOfTheCallerActsAndNoShellStarts) {
    DoorDirectory dir;
    dir.remote_setup();
    const std::string shell = marking_shell(dir);
    DoorOptions options;
    options.caller_on_stdio_pty = true;
    options.com1 = GetParam().com1;
    options.console_setting = GetParam().console;
    options.env = {"COMSPEC=" + shell, "SHELL=" + shell};
    options.error_file = dir.file("stderr.txt");
    DoorProcess door(dir, options);
    ASSERT_NO_FATAL_FAILURE(reach_bet_line(door));
    // At the bet line every key the caller sends is echoed, so the mark after them shows that the
    // door has taken every one.
    door.type(every_alt_key() + "  END-OF-KEYS");
    ASSERT_TRUE(door.wait_for("END-OF-KEYS")) << door.output();
    door.hang_up();
    EXPECT_EQ(door.wait_exit(), 0);
    for (const char* text : {"Chat mode enabled", "Sysop using system", "Sysop dropping to Dos",
                             "Hot-Key Help", "Com Port:"})
        EXPECT_EQ(door.output().find(text), std::string::npos) << text;
    EXPECT_FALSE(dir.exists("SHELL-RAN"));
    if (std::string(GetParam().console) == "{pty}") {
        EXPECT_NE(dir.read("stderr.txt")
                      .find("TAMBLE_CONSOLE=" + door.caller_pty() + " is the caller's terminal"),
                  std::string::npos)
            << dir.read("stderr.txt");
    }
}

INSTANTIATE_TEST_SUITE_P(
    LineSettings, CallersTerminal,
    ::testing::Values(CallersTerminalCase{"stdio", "auto"}, CallersTerminalCase{"fd:0", "auto"},
                      CallersTerminalCase{"fd:1", "auto"}, CallersTerminalCase{"fd:3", "auto"},
                      CallersTerminalCase{"tty:/dev/tty", "auto"},
                      CallersTerminalCase{"tty:{pty}", "auto"},
                      CallersTerminalCase{"tty:/proc/self/fd/0", "auto"},
                      CallersTerminalCase{"fd:0", "sysop"}, CallersTerminalCase{"stdio", "{pty}"}),
    [](const auto& row) {
        std::string name;
        for (const char c : std::string(row.param.com1) + "_" + row.param.console)
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(SysopsShell, RunsOnTheSysopsTerminalAloneAndTheCallerGetsNothingFromIt) {
    DoorDirectory dir;
    dir.remote_setup();
    DoorOptions options;
    options.caller_on_stdio_pty = true;
    options.com1 = "stdio";
    options.console = true;
    options.env = {"COMSPEC=/bin/cat"};
    DoorProcess door(dir, options);
    ASSERT_TRUE(door.wait_for("Instructions? (y/N): ")) << door.output();
    door.type("n");
    ASSERT_TRUE(door.wait_for("]uit: ")) << door.output();
    door.sysop_types(
        "\x1b"
        "d");
    std::vector<pid_t> shells;
    ASSERT_TRUE(within_bound([&] {
        door.read_available();
        shells = children_running(door.pid(), "cat");
        return !shells.empty();
    }));
    const std::map<int, std::string> fds = descriptors_of(shells.front());
    const std::map<int, std::string> sysop_only = {
        {0, door.console_pty()}, {1, door.console_pty()}, {2, door.console_pty()}};
    EXPECT_EQ(fds, sysop_only);

    // The terminal's echo, then the shell's own output: both on the sysop's terminal.
    door.sysop_types("shell-says-hi\n");
    ASSERT_TRUE(within_bound([&] {
        door.read_available();
        const std::string& seen = door.console_output();
        const std::size_t first = seen.find("shell-says-hi");
        return first != std::string::npos &&
               seen.find("shell-says-hi", first + 1) != std::string::npos;
    }));
    door.sysop_types("\x04");  // end of input: the shell ends and the door goes on
    ASSERT_TRUE(within_bound([&] { return children_running(door.pid(), "cat").empty(); }));
    // No menu key: the menu is drawn again. The door takes the line back only after the shell
    // has gone, and opening the line clears what its receiver held, so a key sent in between is
    // lost: the caller presses it again, as a caller told to stand by would.
    bool menu_again = false;
    for (int attempt = 0; attempt < 15 && !menu_again && door.running(); ++attempt) {
        door.type("x");
        menu_again = door.wait_for("]uit: ", 2s);
    }
    ASSERT_TRUE(menu_again) << door.output();
    door.hang_up();
    EXPECT_EQ(door.wait_exit(), 0);
    EXPECT_EQ(door.output().find("shell-says-hi"), std::string::npos) << door.output();
}

// Lines that are not there: said on standard error, once, and the door ends at once with the code
// of a call it could not serve (no line), so that the BBS can log it.
TEST(MissingLine, IsSaidOnStandardErrorAndEndsTheCall) {
    struct Case {
        const char* com1;
        bool stdin_closed;
        const char* said;
    };
    const Case cases[] = {
        {"stdio", true,
         "TAMBLE_COM1=stdio: standard input was closed when the door started: no caller"},
        {"fd:0", true, "TAMBLE_COM1=fd:0: descriptor 0 was not open when the door started"},
        {"fd:77", false,
         "TAMBLE_COM1=fd:77: descriptor 77 was not open when the door started (Bad file "
         "descriptor)"},
        // Free at start, so the door's own wake-up pipe took the number.
        {"fd:3", false, "TAMBLE_COM1=fd:3: descriptor 3 was not open when the door started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.com1);
        DoorDirectory dir;
        dir.remote_setup();
        DoorOptions options;
        options.caller = false;
        options.com1 = c.com1;
        options.stdin_closed = c.stdin_closed;
        options.error_file = dir.file("stderr.txt");
        DoorProcess door(dir, options);
        EXPECT_EQ(door.wait_exit(30s), 10);
        const std::string said = dir.read("stderr.txt");
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(said.find(c.said), said.rfind(c.said)) << said;
    }
}

// Standard error on the caller's own pty (as BBS software starts a native door) keeps its lines
// for the log alone: the caller never sees them or the door's paths. A pipe gets them as ever, and
// so does the sysop's terminal in a local logon.
TEST(StandardError, ReachesTheLogAloneWhenItIsTheCallersTerminal) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* missing;  // a file made a directory or removed
        bool error_pipe;      // standard error is a pipe, not the caller's pty
        const char* said;     // after "tamble: " and the door directory
        int code;
        bool on_the_terminal;  // the line reaches the pty
    };
    const Case cases[] = {
        {"a screen file mid-session",
         {"/N1"},
         "TBLOGO.ANS",
         false,
         "cannot open {dir}/TBLOGO.ANS",
         0,
         false},
        {"the same through a pipe",
         {"/N1"},
         "TBLOGO.ANS",
         true,
         "cannot open {dir}/TBLOGO.ANS",
         0,
         false},
        {"the drop file, before the caller's line is known",
         {"/N1"},
         "DOOR.SYS",
         false,
         "cannot read the drop file {dir}/DOOR.SYS",
         9,
         false},
        {"a local logon at the sysop's terminal",
         {"/L"},
         "TAMBLE.CTL",
         false,
         "cannot read the control file {dir}/TAMBLE.CTL",
         1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DoorDirectory dir;
        dir.remote_setup();
        const std::string missing = dir.file(c.missing);
        unlink(missing.c_str());
        if (std::string(c.missing).ends_with(".ANS")) mkdir(missing.c_str(), 0755);
        DoorOptions options;
        options.args = c.args;
        options.caller_on_stdio_pty = true;
        options.com1 = "stdio";
        int pipe_reader = -1;
        if (c.error_pipe) {
            options.error_file = dir.file("stderr.pipe");
            ASSERT_EQ(mkfifo(options.error_file.c_str(), 0600), 0);
            pipe_reader = open(options.error_file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(pipe_reader, 0);
        }
        std::string said = std::string(c.said);
        said.replace(said.find("{dir}"), 5, dir.path());
        DoorProcess door(dir, options);
        if (c.code == 0) {
            ASSERT_TRUE(door.wait_for("Instructions? (y/N): ")) << door.output();
            door.hang_up();
        }
        EXPECT_EQ(door.wait_exit(), c.code);
        EXPECT_EQ(door.output().find("tamble: " + said) != std::string::npos, c.on_the_terminal)
            << door.output();
        if (!c.on_the_terminal) {
            EXPECT_EQ(door.output().find(dir.path()), std::string::npos) << door.output();
        }
        EXPECT_NE(dir.read("TAMBLE.LOG").find("ERROR: " + said), std::string::npos)
            << dir.read("TAMBLE.LOG");
        if (pipe_reader >= 0) {
            char buffer[4096];
            const ssize_t n = read(pipe_reader, buffer, sizeof buffer);
            const std::string piped(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
            EXPECT_NE(piped.find("tamble: " + said), std::string::npos) << piped;
            close(pipe_reader);
        }
    }
}

TEST(StopAndContinue, TheCallersTerminalIsGivenBackWhileStoppedAndRawAgainAfter) {
    DoorDirectory dir;
    dir.remote_setup();
    DoorOptions options;
    options.caller_on_stdio_pty = true;
    options.controlling_pty = false;
    options.com1 = "stdio";
    DoorProcess door(dir, options);
    ASSERT_TRUE(door.wait_for("Instructions? (y/N): ")) << door.output();
    const auto canonical = [&] { return (door.caller_settings().c_lflag & ICANON) != 0; };
    ASSERT_FALSE(canonical());

    door.signal(SIGTSTP);
    ASSERT_TRUE(within_bound([&] { return process_state(door.pid()) == 'T'; }));
    EXPECT_TRUE(same_terminal_settings(door.caller_settings(), door.caller_settings_before()));

    door.signal(SIGCONT);
    ASSERT_TRUE(within_bound([&] { return !canonical(); }));
    door.type("n");
    EXPECT_TRUE(door.wait_for("]uit: ")) << door.output();
    door.hang_up();
    EXPECT_EQ(door.wait_exit(), 0);
}

}  // namespace

// A host that gives the door a pty as its controlling terminal, standard input and output,
// relays the caller's keys into it, and also hands the door the caller's socket in DOOR32.SYS:
// neither stream is the sysop's, so no key on either acts as the sysop's, no shell starts, and
// the door leaves the pty alone.
TEST(HostRelayingPty, NoKeyOnEitherStreamActsAndTheLocalScreenReachesNeither) {
    DoorDirectory dir;
    dir.write(
        "TAMBLE.CTL",
        "BBSTYPE DOOR32\r\nSYSOPFIRST JORVA\r\nSYSOPLAST MELKE\r\nCOMPORT 1\r\nSTATUS ON\r\n");
    dir.write(
        "DOOR32.SYS",
        "2\r\n3\r\n38400\r\nThe Relay BBS\r\n1\r\nJohn Smith\r\njohn\r\n20\r\n60\r\n1\r\n1\r\n");
    const std::string shell = marking_shell(dir);
    DoorOptions options;
    options.host_pty = true;
    options.name_com1 = false;
    options.console_setting = "auto";
    options.env = {"COMSPEC=" + shell, "SHELL=" + shell};
    options.error_file = dir.file("stderr.txt");
    DoorProcess door(dir, options);
    ASSERT_NO_FATAL_FAILURE(reach_bet_line(door));
    door.host_types(every_alt_key());
    door.type(every_alt_key() + "  END-OF-KEYS");
    ASSERT_TRUE(door.wait_for("END-OF-KEYS")) << door.output();
    EXPECT_TRUE(same_terminal_settings(door.host_settings(), door.host_settings_before()));
    door.hang_up();
    EXPECT_EQ(door.wait_exit(), 0);
    for (const char* text : {"Chat mode enabled", "Sysop using system", "Sysop dropping to Dos",
                             "Hot-Key Help", "Com Port:", " - Node 1"})
        EXPECT_EQ(door.output().find(text), std::string::npos) << text;
    EXPECT_FALSE(dir.exists("SHELL-RAN"));
    // Not a byte of the local screen (nor anything else) on the host's pty.
    EXPECT_EQ(door.host_output(), "");
    EXPECT_TRUE(same_terminal_settings(door.host_settings(), door.host_settings_before()));
    // The door says which stream it took, and the other choice, once each.
    const std::string said = "gives socket handle 3 while standard input is a terminal";
    EXPECT_NE(dir.read("stderr.txt").find(said), std::string::npos) << dir.read("stderr.txt");
    EXPECT_NE(dir.read("stderr.txt").find("TAMBLE_COM1=stdio"), std::string::npos);
    EXPECT_NE(dir.read("TAMBLE.LOG").find(said), std::string::npos) << dir.read("TAMBLE.LOG");
    // Named once as the program, as every other line there is.
    EXPECT_NE(dir.read("stderr.txt").find("tamble: DOOR32.SYS gives"), std::string::npos);
    EXPECT_EQ(dir.read("stderr.txt").find("tamble: tamble:"), std::string::npos);
    EXPECT_NE(dir.read("TAMBLE.LOG").find("ERROR: DOOR32.SYS gives"), std::string::npos);
}
