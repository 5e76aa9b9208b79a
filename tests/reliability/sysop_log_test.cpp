// The sysop's view of whole runs of the real door: TAMBLE.LOG's lines for a session and for each
// way a call ends, the inactivity time-out and the time-left notices on the caller's byte stream
// (with the door's clock running fast), and each start-up failure with its message on standard
// error, its log line and its exit code.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/reliability/scripted_caller.h"

namespace {

std::vector<std::string> log_lines(const DoorDirectory& dir) {
    std::vector<std::string> lines;
    std::istringstream in(dir.exists("TAMBLE.LOG") ? dir.read("TAMBLE.LOG") : "");
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The stamp of every line: the door's clock starts at 2026-03-07 12:00:00.
const std::string STAMP = R"(2026-03-07 12:[0-9]{2}:[0-9]{2} Node 1  )";
const std::string START_LINE =
    STAMP + R"(door started: Tamble 1\.7, DOOR\.SYS read from /\S+/DOOR\.SYS, line COM1 )" +
    R"(TAMBLE_COM1=fd:3 through the internal UART driver, caller JOHN SMITH, \d+ minutes allowed)";

void expect_session_log(const DoorDirectory& dir, const std::string& end) {
    const std::vector<std::string> lines = log_lines(dir);
    ASSERT_EQ(lines.size(), 2u) << dir.read("TAMBLE.LOG");
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(START_LINE))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(STAMP + "session ended: " + end)))
        << lines[1];
}

class SysopLog : public ::testing::Test {
  protected:
    DoorDirectory dir_;
};

TEST_F(SysopLog, AWholeSessionIsOneStartLineAndOneEndLine) {
    dir_.remote_setup();
    DoorProcess door(dir_, {});
    ScriptedCaller caller(door, {.games = 1});
    caller.play_to_end();
    ASSERT_EQ(door.wait_exit(), 0);
    expect_session_log(dir_, R"(quit, 1 game played, bankroll \$\d+, exit code 0)");
}

TEST_F(SysopLog, ACarrierLossIsLoggedAsSuch) {
    dir_.remote_setup();
    DoorProcess door(dir_, {});
    ScriptedCaller caller(door, {});
    ASSERT_TRUE(caller.play_until(Wait::menu));
    door.hang_up();
    ASSERT_EQ(door.wait_exit(), 0);
    expect_session_log(dir_, R"(carrier lost, 0 games played, bankroll \$\d+, exit code 0)");
}

// Each kind of end has one wording, whatever noticed it first.
TEST_F(SysopLog, AHangUpByTheTerminalIsTheSameCarrierLoss) {
    dir_.remote_setup();
    DoorProcess door(dir_, {});
    ScriptedCaller caller(door, {});
    ASSERT_TRUE(caller.play_until(Wait::menu));
    door.signal(SIGHUP);
    ASSERT_EQ(door.wait_exit(), 0);
    expect_session_log(dir_, R"(carrier lost, 0 games played, bankroll \$\d+, exit code 0)");
}

// The caller is sent back before any game; the log says why.
TEST_F(SysopLog, ARefusalIsLoggedWithItsReason) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* graphics;  // DOOR.SYS line 20: GR for ANSI graphics
        std::string end;
    };
    const Case cases[] = {
        {"no parameters", {}, "GR", "refused, no parameters given, exit code 0"},
        {"no colour",
         {"/N1"},
         "NG",
         "refused, the caller's terminal has no ANSI colour, exit code 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DoorDirectory dir;
        dir.remote_setup();
        std::string drop = dir.read("DOOR.SYS");
        const std::size_t graphics = drop.rfind("GR\r\n");
        ASSERT_NE(graphics, std::string::npos);
        dir.write("DOOR.SYS", drop.replace(graphics, 2, c.graphics));
        DoorOptions options;
        options.args = c.args;
        DoorProcess door(dir, options);
        ASSERT_EQ(door.wait_exit(), 0);
        const std::vector<std::string> lines = log_lines(dir);
        ASSERT_EQ(lines.size(), 2u) << dir.read("TAMBLE.LOG");
        EXPECT_TRUE(std::regex_match(lines[1], std::regex(STAMP + "session ended: " + c.end)))
            << lines[1];
    }
}

// Yellow on red at row 24, column 1, then back to the prompt.
const std::string NOTICE_START = "\x1b[24;1f\x1b[1;33m\x1b[41m";

TEST_F(SysopLog, TheTimeLeftIsSaidAtTheLastMinutesThenTheTimeLimitEndsTheCall) {
    dir_.remote_setup("JOHN", "SMITH", false, 3);
    DoorProcess door(dir_, {});
    ScriptedCaller caller(door, {});
    ASSERT_TRUE(caller.play_until(Wait::menu));
    ASSERT_TRUE(door.wait_for("(*** Time limit exceeded ***)", 60s));
    ASSERT_EQ(door.wait_exit(), 0);
    const std::string& out = door.output();
    const std::size_t three = out.find(NOTICE_START + " *** 3 minutes left in the door *** ");
    const std::size_t two = out.find(NOTICE_START + " *** 2 minutes left in the door *** ");
    const std::size_t one = out.find(NOTICE_START + " *** 1 minute left in the door *** ");
    ASSERT_NE(three, std::string::npos) << out;
    ASSERT_NE(two, std::string::npos);
    ASSERT_NE(one, std::string::npos);
    EXPECT_LT(three, two);
    EXPECT_LT(two, one);
    // Each notice covers the one before it: the covered row is drawn again first.
    EXPECT_NE(out.substr(three, two - three).rfind("\x1b[24;1f"), 0u);
    EXPECT_LT(one, out.find("(*** Time limit exceeded ***)"));
    expect_session_log(dir_, R"(time limit, 0 games played, bankroll \$\d+, exit code 0)");
}

// A key after a notice puts back the row the notice covered, in the caller's colours, and the
// cursor where the prompt left it, without a console and whether the local screen shows colours
// or not (MONO).
TEST_F(SysopLog, AKeyAfterANoticePutsBackTheRowAndTheCursorAtThePrompt) {
    for (const char* colour_line : {"COLOR", "MONO"}) {
        SCOPED_TRACE(colour_line);
        const DoorDirectory dir;
        dir.remote_setup("JOHN", "SMITH", false, 4);
        dir.write("TAMBLE.CTL", dir.read("TAMBLE.CTL") + colour_line + "\r\n");
        DoorProcess door(dir, {});
        ASSERT_TRUE(door.wait_for("Would you like Instructions? (y/N): ")) << door.output();
        ASSERT_TRUE(door.wait_for(" left in the door *** ", 60s)) << door.output();
        const std::string after_prompt = "\x1b[22;37f";
        ASSERT_TRUE(door.wait_for(after_prompt)) << door.output();
        const std::size_t shown = door.output().size();
        door.type("n");
        ASSERT_TRUE(door.wait_for(after_prompt)) << door.output();
        const std::string& out = door.output();
        const std::size_t end = out.find(after_prompt, shown) + after_prompt.size();
        // The caller's screen was cleared in light blue on black, after the new month's line.
        EXPECT_EQ(out.substr(shown, end - shown), "\x1b[24;1f\x1b[1;34m\x1b[40m" +
                                                      std::string(36, ' ') + "\x1b[1;37m\x1b[40m" +
                                                      after_prompt);
        door.hang_up();
        EXPECT_EQ(door.wait_exit(), 0);
    }
}

TEST_F(SysopLog, ACallerWhoTypesNothingIsWarnedAMinuteBeforeTheInactivityTimeOut) {
    dir_.remote_setup();
    dir_.write("TAMBLE.CTL", dir_.read("TAMBLE.CTL") + "INACTIVITY 2\r\n");
    DoorProcess door(dir_, {});
    ScriptedCaller caller(door, {});
    ASSERT_TRUE(caller.play_until(Wait::menu));
    const std::string warning =
        "\a" + NOTICE_START +
        " *** Are you still there? Press a key, or the call ends in one minute";
    ASSERT_TRUE(door.wait_for(warning, 60s)) << door.output();
    // A key puts back the row the warning covered and starts the count again.
    const std::size_t warned_at = door.output().rfind(warning);
    door.type("x");  // no menu choice: the menu is drawn again
    EXPECT_TRUE(door.wait_for("\x1b[24;1f"));
    ASSERT_TRUE(door.wait_for("(*** Inactivity time-out ***)", 60s));
    ASSERT_EQ(door.wait_exit(), 0);
    // Warned again after the key, then ended.
    const std::string& out = door.output();
    EXPECT_NE(out.find(warning, warned_at + warning.size()), std::string::npos);
    expect_session_log(dir_, R"(inactivity time-out, 0 games played, bankroll \$\d+, exit code 0)");
}

// A port on the loopback interface that is taken for as long as the holder lives.
class BusyPort {
  public:
    BusyPort() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd_, 1) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            ADD_FAILURE() << "no loopback port";
        port_ = ntohs(address.sin_port);
    }
    ~BusyPort() { close(fd_); }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

TEST_F(SysopLog, EveryStartUpFailureSaysWhatAndWhyAndEndsWithItsCode) {
    const BusyPort busy;
    const std::string listen = "listen:127.0.0.1:" + std::to_string(busy.port());
    struct Case {
        const char* name;
        std::string line;     // TAMBLE_COM1
        bool control_dir;     // TAMBLE.CTL is a directory
        bool drop_file;       // DOOR.SYS is there
        std::string message;  // standard error, after "tamble: "
        int code;
    };
    const std::string here = dir_.path();
    const Case cases[] = {
        {"busy port", listen, false, true,
         "cannot open the caller's line: TAMBLE_COM1=" + listen + ": listen on port " +
             std::to_string(busy.port()) + ": Address already in use",
         10},
        {"missing drop file", "none", false, false,
         "cannot read the drop file " + here + "/DOOR.SYS: No such file or directory", 9},
        {"unreadable control file", "none", true, true,
         "cannot read the control file " + here + "/TAMBLE.CTL: not a regular file but a directory",
         1},
        {"malformed line setting", "fd:seven", false, true,
         "cannot open the caller's line: TAMBLE_COM1=\"fd:seven\" is not a line setting", 10},
        {"tty that cannot be opened", "tty:/dev/tamble-no-such-tty", false, true,
         "cannot open the caller's line: TAMBLE_COM1=tty:/dev/tamble-no-such-tty: "
         "/dev/tamble-no-such-tty: No such file or directory",
         10},
        {"closed descriptor", "fd:77", false, true,
         "cannot open the caller's line: TAMBLE_COM1=fd:77: descriptor 77 was not open when the "
         "door started (Bad file descriptor)",
         10},
    };
    const std::string err_path = here + ".stderr";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir_.file("TAMBLE.CTL"));
        std::filesystem::remove(dir_.file("TAMBLE.LOG"));
        dir_.remote_setup();
        if (!c.drop_file) std::filesystem::remove(dir_.file("DOOR.SYS"));
        if (c.control_dir) {
            std::filesystem::remove(dir_.file("TAMBLE.CTL"));
            std::filesystem::create_directory(dir_.file("TAMBLE.CTL"));
        }
        std::filesystem::remove(err_path);
        DoorOptions options;
        options.caller = false;
        options.com1 = c.line;
        options.error_file = err_path;
        DoorProcess door(dir_, options);
        EXPECT_EQ(door.wait_exit(), c.code);
        std::ifstream err_in(err_path);
        std::stringstream buffer;
        buffer << err_in.rdbuf();
        const std::string said = buffer.str();
        EXPECT_EQ(said.rfind("tamble: " + c.message, 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        const std::vector<std::string> lines = log_lines(dir_);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(std::regex_search(lines[0], std::regex("^" + STAMP + "ERROR: ")));
        EXPECT_NE(lines[0].find("ERROR: " + c.message), std::string::npos) << lines[0];
    }
    std::filesystem::remove(err_path);
}

// The log line of a start-up failure carries the node /N gave and the paths as the sysop wrote
// them, even a directory that is not there.
TEST_F(SysopLog, AStartUpFailureNamesTheNodeAndThePathAsGiven) {
    dir_.remote_setup();
    const std::string missing = dir_.path() + "/Node5/";
    DoorOptions options;
    options.caller = false;
    options.com1 = "none";
    options.args = {"/P" + missing, "/N5"};
    DoorProcess door(dir_, options);
    EXPECT_EQ(door.wait_exit(), 9);
    dir_.write("TAMBLE.CTL", dir_.read("TAMBLE.CTL") + "STATUS MAYBE\r\n");
    options.args = {"/N6"};
    DoorProcess bad_control(dir_, options);
    EXPECT_EQ(bad_control.wait_exit(), 8);
    const std::vector<std::string> lines = log_lines(dir_);
    ASSERT_EQ(lines.size(), 2u) << dir_.read("TAMBLE.LOG");
    EXPECT_NE(lines[0].find(" Node 5  ERROR: cannot read the drop file " + missing + "DOOR.SYS: "),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find(" Node 6  ERROR: " + dir_.path() + "/TAMBLE.CTL line "),
              std::string::npos)
        << lines[1];
}

}  // namespace
