// What the programs leave on the sysop's own terminal, read byte for byte from a pseudo-terminal:
// tambleset's closing messages once its screen is given back, the door's set-up errors before
// its screen is ever shown, and a listen line's wait for its caller.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tambleset_tmux.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct PtyRun {
    std::string output;  // everything the program wrote on its terminal, after the line discipline
    int code = -1;       // its exit code; -1 if it did not end within the bound
};

// Runs `program` in `dir` on a new pty of 80x25 that is its controlling terminal and its
// standard input, output and error. Each (text, keys) step types `keys` once `text` has been
// seen on the terminal; the run ends when the program has closed the terminal.
PtyRun run_on_pty(const fs::path& dir, const fs::path& program,
                  const std::vector<std::string>& args,
                  const std::vector<std::pair<std::string, std::string>>& env,
                  std::vector<std::pair<std::string, std::string>> steps = {}) {
    PtyRun run;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return run;
    const winsize size{25, 80, 0, 0};
    ioctl(master, TIOCSWINSZ, &size);
    const std::string slave_name = ptsname(master);
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int slave = open(slave_name.c_str(), O_RDWR);
        ioctl(slave, TIOCSCTTY, 0);
        for (int fd = 0; fd <= 2; ++fd)
            dup2(slave, fd);
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("TERM", "xterm", 1);
        unsetenv("TAMBLE_COM1");
        unsetenv("TAMBLE_CONSOLE");
        for (const auto& [name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    std::size_t step = 0;
    for (const auto deadline = Clock::now() + std::chrono::seconds(60); Clock::now() < deadline;) {
        pollfd ready{master, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // the program closed its terminal
        run.output.append(buffer, static_cast<std::size_t>(n));
        if (step < steps.size() && run.output.find(steps[step].first) != std::string::npos) {
            const std::string& keys = steps[step++].second;
            EXPECT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
        }
    }
    int status = 0;
    for (const auto deadline = Clock::now() + std::chrono::seconds(10); Clock::now() < deadline;) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        usleep(20000);
    }
    if (run.code < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    close(master);
    return run;
}

class TerminalBytes : public ::testing::Test {
  protected:
    tambleset_e2e::ScratchDir dir_;
};

// The pauses of the door (2000 ms after a set-up error) pass fifty times faster.
const std::vector<std::pair<std::string, std::string>> FAST_CLOCK = {{"TAMBLE_CLOCK_RATE", "50"}};

// The terminal's own screen is back once ncurses has left the alternate screen.
constexpr std::string_view SCREEN_GIVEN_BACK = "\x1b[?1049l";

constexpr std::string_view SQUARE = "\x1b[0;1;37m\xe2\x96\xa0";  // white
constexpr std::string_view SAVED = "\x1b[0;1;34m Configuration Saved.\r\n\r\n";
constexpr std::string_view COMPLETED = "\x1b[0;1;34m Tamble Configuration Completed.\r\n\r\n";
constexpr std::string_view COLOURS_OFF = "\x1b[0m";

}  // namespace

TEST_F(TerminalBytes, TamblesetLeavesItsClosingMessagesInTheirColours) {
    const fs::path tambleset = build_dir() / "setup" / "tambleset";
    const std::string menu = "Exit and Save";
    const std::string answers = "CAAA\rBBB\rCCC DDD\r2\rn\r1\r3\r500\r10\r20\r30\r40\r50\r100\r";
    struct Case {
        const char* what;
        std::string keys;
        std::string closing;
    };
    const Case cases[] = {
        {"Q", "q", std::string(SQUARE) + std::string(COMPLETED)},
        {"X with nothing asked", "x", std::string(SQUARE) + std::string(COMPLETED)},
        {"C then X", answers + "Xy",
         std::string(SQUARE) + std::string(SAVED) + std::string(SQUARE) + std::string(COMPLETED)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PtyRun run = run_on_pty(dir_.path(), tambleset, {}, {}, {{menu, c.keys}});
        EXPECT_EQ(run.code, 0);
        const std::size_t back = run.output.rfind(SCREEN_GIVEN_BACK);
        ASSERT_NE(back, std::string::npos);
        const std::string after = run.output.substr(back);
        EXPECT_TRUE(after.ends_with(c.closing + std::string(COLOURS_OFF))) << after;
        EXPECT_EQ(after.find(c.closing), after.size() - c.closing.size() - COLOURS_OFF.size());
    }
}

TEST_F(TerminalBytes, ALocalRunShowsTheSetUpErrorThenItsCause) {
    const std::string bells = "\a\a";
    const std::string missing = bells + "ERROR: Configuration file, TAMBLE.CTL, is missing!\r\n" +
                                bells + "tamble: cannot read the control file " +
                                (dir_.path() / "TAMBLE.CTL").string() +
                                ": No such file or directory\r\n";
    const PtyRun absent = run_on_pty(dir_.path(), tamble_program(), {"/L"}, FAST_CLOCK);
    EXPECT_EQ(absent.code, 1);
    EXPECT_EQ(absent.output, missing);

    dir_.write("TAMBLE.CTL", "STATUS MAYBE\r\n");
    const PtyRun invalid = run_on_pty(dir_.path(), tamble_program(), {"/L"}, FAST_CLOCK);
    EXPECT_EQ(invalid.code, 8);
    EXPECT_TRUE(invalid.output.starts_with(bells + "ERROR: Invalid parameter\r\n" + bells +
                                           "tamble: " + (dir_.path() / "TAMBLE.CTL").string() +
                                           " line 1: STATUS MAYBE, expected "))
        << invalid.output;
}

// A native door's pty is the caller's: nothing of the sysop's report reaches it, the log has it.
TEST_F(TerminalBytes, ARemoteCallersTerminalGetsNoSetUpError) {
    const PtyRun run = run_on_pty(dir_.path(), tamble_program(), {"/N3"}, FAST_CLOCK);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_NE(dir_.read("TAMBLE.LOG").find("cannot read the control file"), std::string::npos);
}

// A door that is its own telnet server says where it waits; Ctrl-C there ends it, and the log
// says how.
TEST_F(TerminalBytes, AListenLineSaysWhereItWaitsAndCtrlCIsLogged) {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));
    close(probe);  // free again for the door

    dir_.write("TAMBLE.CTL", "BBSTYPE DOORSYS\r\n");
    dir_.write("DOOR.SYS", "COM1:\r\n19200\r\n");
    std::vector<std::pair<std::string, std::string>> env = FAST_CLOCK;
    env.emplace_back("TAMBLE_COM1", "listen:127.0.0.1:" + port);
    const std::string waiting = "tamble: waiting for the caller on port " + port +
                                " of 127.0.0.1 (telnet there to play; Ctrl-C stops the wait)\r\n";
    const PtyRun run = run_on_pty(dir_.path(), tamble_program(), {"/N4"}, env, {{waiting, "\x03"}});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.output.starts_with(waiting)) << run.output;
    EXPECT_NE(dir_.read("TAMBLE.LOG")
                  .find(" Node 4  door ended by signal 2 (SIGINT) before the session began"),
              std::string::npos)
        << dir_.read("TAMBLE.LOG");
}
