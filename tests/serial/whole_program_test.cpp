// The whole door program with a scripted caller on the far end of its line: a socketpair handed
// over as TAMBLE_COM1=fd:3 (with the FOSSIL driver and with INTERNAL), a pty on standard
// input/output, a pty pair standing in for a serial cable (tty:), and a socket the BBS listens on
// (connect:). The caller plays whole
// games; carrier loss at the bet prompt, at the guess prompt, inside a screen file and inside the
// bonus round ends the run with exit code 0 and no game file changed or torn; a run that ends
// normally leaves the terminal as it was. Last, Debian's telnet under tmux plays a game against a
// listen: line.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/exec_program.h"
#include "tests/support/line_helpers.h"
#include "tests/support/test_paths.h"
#include "tests/support/whole_file.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

enum class Line { socket_fossil, socket_internal, stdio_pty, tty_pty, connect_socket };
enum class Leave { never, at_bet, at_guess, in_screen_file, in_bonus_round };

// The door running in `dir` with its caller's end in this process.
class DoorRun {
  public:
    DoorRun(const fs::path& dir, Line line) {
        int listener = -1;
        std::vector<std::string> env = {"TAMBLE_CONSOLE=off", "TAMBLE_CLOCK_RATE=50",
                                        "PATH=/usr/bin:/bin", "TERM=dumb"};
        int door_end = -1;
        if (line == Line::stdio_pty) {
            termios cooked{};
            cfmakeraw(&cooked);
            cooked.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
            cooked.c_oflag |= OPOST | ONLCR;
            cooked.c_iflag |= ICRNL;
            EXPECT_EQ(openpty(&caller_, &slave_, nullptr, &cooked, nullptr), 0);
            tcgetattr(slave_, &before_);
        } else if (line == Line::tty_pty) {
            // A pty pair stands in for a serial cable: the door opens the slave's path.
            char name[64];
            EXPECT_EQ(openpty(&caller_, &slave_, name, nullptr, nullptr), 0);
            fcntl(caller_, F_SETFD, FD_CLOEXEC);
            fcntl(slave_, F_SETFD, FD_CLOEXEC);
            env.push_back(std::string("TAMBLE_COM1=tty:") + name);
        } else if (line == Line::connect_socket) {
            // The BBS listens, and the door connects to it when it opens the port.
            listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof a;
            EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
            EXPECT_EQ(listen(listener, 1), 0);
            getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
            env.push_back("TAMBLE_COM1=connect:127.0.0.1:" + std::to_string(ntohs(a.sin_port)));
        } else {
            int pair[2];
            EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
            // Small buffers: a caller who leaves mid-screen leaves the door in mid-write.
            int small = 2048;
            setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
            setsockopt(pair[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
            caller_ = pair[1];
            door_end = pair[0];
            env.emplace_back("TAMBLE_COM1=fd:3");
        }
        std::ofstream(dir / "TAMBLE.CTL", std::ios::binary)
            << "BBSTYPE DOORSYS\r\nSYSOPFIRST JORVA\r\nSYSOPLAST MELKE\r\nBBSNAME Test BBS\r\n"
               "STATUS ON\r\nMAXTIME 60\r\n"
            << (line == Line::socket_internal ? "INTERNAL\r\n" : "");
        const std::string binary = tamble_program().string();
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(dir.c_str()) != 0) _exit(120);
            if (line == Line::stdio_pty) {
                setsid();
                ioctl(slave_, TIOCSCTTY, 0);
                dup2(slave_, 0);
                dup2(slave_, 1);
                close(caller_);
            } else if (line == Line::tty_pty || line == Line::connect_socket) {
                const int null = open("/dev/null", O_RDWR);
                dup2(null, 0);
                dup2(null, 1);
            } else {
                // The descriptor the BBS hands over, kept open across exec.
                if (door_end == 3) {
                    fcntl(3, F_SETFD, 0);
                } else {
                    dup2(door_end, 3);
                }
                const int null = open("/dev/null", O_RDWR);
                dup2(null, 0);
                dup2(null, 1);
            }
            const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, 2);
            std::vector<char*> envp;
            for (auto& e : env)
                envp.push_back(e.data());
            envp.push_back(nullptr);
            exec_program(binary,
                         {const_cast<char*>(binary.c_str()), const_cast<char*>("/N1"), nullptr},
                         envp.data());
            _exit(121);
        }
        if (door_end >= 0) close(door_end);
        if (listener >= 0) {
            pollfd p{listener, POLLIN, 0};
            if (poll(&p, 1, 30000) > 0) caller_ = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            EXPECT_GE(caller_, 0) << "the door never connected";
            close(listener);
        }
    }
    ~DoorRun() {
        if (caller_ >= 0) close(caller_);
        if (slave_ >= 0) close(slave_);
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // Takes what has come within `ms`; false when the door has closed the line.
    bool pump(int ms) {
        pollfd p{caller_, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return true;
        char buffer[4096];
        const ssize_t n = read(caller_, buffer, sizeof buffer);
        if (n <= 0) return false;
        stream_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    // Waits until the door has gone quiet after writing something new: it waits for a key.
    // False when the line closed or nothing came within the bound.
    bool wait_for_key_wait(std::size_t since) {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < deadline) {
            const std::size_t size = stream_.size();
            if (!pump(150) || exited()) return false;
            // The door's longest pause is 80 ms of real time at the test clock's rate.
            if (stream_.size() == size && size > since) return true;
        }
        return false;
    }
    void send(const std::string& keys) {
        ASSERT_EQ(write(caller_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    void hang_up() {
        close(caller_);
        caller_ = -1;
    }
    // Whether the door has ended (its exit code is then kept).
    bool exited() {
        int status = 0;
        if (!ended_ && waitpid(pid_, &status, WNOHANG) == pid_) {
            ended_ = true;
            code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return ended_;
    }
    // The exit code, or -1 when the door did not end within the bound.
    int wait_exit() {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (!exited() && Clock::now() < deadline) {
            if (caller_ < 0 || !pump(50)) poll(nullptr, 0, 20);
        }
        return code_;
    }
    bool terminal_restored() const {
        termios after{};
        tcgetattr(slave_, &after);
        return after.c_lflag == before_.c_lflag && after.c_iflag == before_.c_iflag &&
               after.c_oflag == before_.c_oflag;
    }
    const std::string& stream() const { return stream_; }

  private:
    pid_t pid_ = -1;
    int caller_ = -1, slave_ = -1;
    termios before_{};
    std::string stream_;
    bool ended_ = false;
    int code_ = -1;
};

// The prompts as they appear in the byte stream (the bracketed letters are drawn separately).
const std::vector<std::string> PROMPTS = {"Instructions? (y/N)", "lay Game",     "Place your bet",
                                          "igher, [ ]ower",      "to Continue:", "<More>"};
enum Prompt { instructions, menu, bet, guess, any_key, more };

// The face of the card dealt last: the board writes it black or red on grey.
int last_card(const std::string& stream) {
    static const std::regex FACE("\x1b\\[0;3[01]m\x1b\\[47m(10|[2-9JQKA])");
    int value = 0;
    for (auto it = std::sregex_iterator(stream.begin(), stream.end(), FACE);
         it != std::sregex_iterator(); ++it) {
        const std::string face = (*it)[1];
        value = face == "J"   ? 11
                : face == "Q" ? 12
                : face == "K" ? 13
                : face == "A" ? 14
                              : std::stoi(face);
    }
    return value;
}

class DoorDirectory : public ::testing::Test {
  protected:
    void SetUp() override {
        const fs::path binary = tamble_program();
        ASSERT_TRUE(fs::exists(binary)) << binary;
        char templ[] = "/tmp/tamble-serial-XXXXXX";
        dir_ = mkdtemp(templ);
        for (const auto& entry : fs::directory_iterator(source_dir() / "data")) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".ANS" || ext == ".DOC" || entry.path().filename() == "TAMBLE.CFG") {
                fs::copy_file(entry.path(), dir_ / entry.path().filename());
            }
        }
        std::ofstream(dir_ / "DOOR.SYS", std::ios::binary)
            << "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\nJOHN DOE\r\nTOWN\r\n"
               "555\r\n555\r\nPW\r\n100\r\n1\r\n01/01/99\r\n3600\r\n60\r\nGR\r\n";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    // The game's files (and any temporary file a write left behind), by name.
    std::map<std::string, std::string> game_files() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            const bool game = name == "TAMBLE.USR" || name == "TOP10.DAT" || name == "TAMBLE.WIN" ||
                              name == "TAMBLE.TIM";
            if (game || name.find(".tmp") != std::string::npos) {
                files[name] = read_whole_file(entry.path());
            }
        }
        return files;
    }

    fs::path dir_;
};

class SerialRun : public DoorDirectory, public ::testing::WithParamInterface<Line> {
  protected:
    // Plays as the caller until `leave` happens (then hangs up) or, for Leave::never, through
    // `games` games and the quit. Returns the game files as they were when the caller left.
    std::map<std::string, std::string> play(DoorRun& run, Leave leave, int games) {
        const std::string bonus_screen = read_whole_file(dir_ / "TBBONUS.ANS").substr(0, 64);
        std::size_t since = 0;    // the stream when the caller last typed
        std::size_t checked = 0;  // the stream when the caller last looked
        int played = 0;
        for (int step = 0; step < 2000; ++step) {
            if (!run.wait_for_key_wait(checked)) {
                if (leave != Leave::never)
                    ADD_FAILURE() << "the line closed before the caller left";
                return game_files();
            }
            checked = run.stream().size();
            const std::string fresh = run.stream().substr(since);
            int seen = -1;
            std::size_t seen_at = 0;
            for (std::size_t i = 0; i < PROMPTS.size(); ++i) {
                const std::size_t at = fresh.rfind(PROMPTS[i]);
                if (at != std::string::npos && (seen < 0 || at > seen_at)) {
                    seen = static_cast<int>(i);
                    seen_at = at;
                }
            }
            // Quiet without a prompt: the door paused in the middle of a screen; look again.
            if (seen < 0) continue;
            since = run.stream().size();
            const bool bonus = fresh.find(bonus_screen) != std::string::npos;
            const bool leave_now = (leave == Leave::at_bet && seen == bet) ||
                                   (leave == Leave::at_guess && seen == guess) ||
                                   (leave == Leave::in_bonus_round && bonus && seen == guess);
            if (leave_now) {
                const auto files = game_files();
                run.hang_up();
                return files;
            }
            switch (seen) {
                case instructions:
                    if (leave == Leave::in_screen_file) {
                        run.send("y");
                        // The start of the instructions, then away in the middle of them.
                        const std::size_t start = run.stream().size();
                        while (run.stream().size() < start + 700 && run.pump(5000)) {
                        }
                        const auto files = game_files();
                        run.hang_up();
                        return files;
                    }
                    run.send("n");
                    break;
                case menu:
                    if (played < games) {
                        run.send("p");
                        ++played;
                    } else {
                        run.send("q");
                    }
                    break;
                case bet:
                    run.send("10\r");
                    break;
                case guess:
                    run.send(last_card(run.stream()) <= 8 ? "h" : "l");
                    break;
                case any_key:
                case more:
                    run.send("\r");
                    break;
                default:
                    break;
            }
        }
        ADD_FAILURE() << "the script ran out of steps";
        return game_files();
    }
};

TEST_P(SerialRun, WholeGameAndQuit) {
    DoorRun run(dir_, GetParam());
    play(run, Leave::never, 2);
    EXPECT_EQ(run.wait_exit(), 0);
    const std::string& stream = run.stream();
    // Start-up sends light grey on black first; screen files go out unchanged.
    EXPECT_NE(stream.find("\x1b[0;37m\x1b[40m"), std::string::npos);
    const std::string board = read_whole_file(dir_ / "TBBOARD.ANS");
    EXPECT_NE(stream.find(board.substr(0, board.find('\x1a'))), std::string::npos);
    EXPECT_EQ(stream.find("\xff\xfb"), std::string::npos);  // no telnet on a plain line
    for (const auto& [name, contents] : game_files()) {
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
    EXPECT_FALSE(game_files().empty());
    if (GetParam() == Line::stdio_pty) {
        EXPECT_TRUE(run.terminal_restored());
    }
}

TEST_P(SerialRun, CarrierLossEndsTheCallCleanly) {
    for (Leave leave :
         {Leave::at_bet, Leave::at_guess, Leave::in_screen_file, Leave::in_bonus_round}) {
        SCOPED_TRACE(static_cast<int>(leave));
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (game_files().count(entry.path().filename().string())) fs::remove(entry.path());
        }
        DoorRun run(dir_, GetParam());
        auto when_left = play(run, leave, 10);
        EXPECT_EQ(run.wait_exit(), 0);
        // The session is recorded as a quit would record it, silently: the caller heads the
        // player file and the top ten; nothing else is written, nothing torn.
        auto now = game_files();
        for (const char* recorded : {"TAMBLE.USR", "TOP10.DAT"}) {
            EXPECT_TRUE(now[recorded].starts_with("John Doe\r\n")) << recorded;
            now.erase(recorded);
            when_left.erase(recorded);
        }
        EXPECT_EQ(now, when_left);
        // (A pty whose caller hung up is gone: there is no terminal left to look at.)
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, SerialRun,
                         ::testing::Values(Line::socket_fossil, Line::socket_internal,
                                           Line::stdio_pty, Line::tty_pty, Line::connect_socket),
                         [](const ::testing::TestParamInfo<Line>& line) {
                             switch (line.param) {
                                 case Line::socket_fossil:
                                     return std::string("SocketFossil");
                                 case Line::socket_internal:
                                     return std::string("SocketInternal");
                                 case Line::tty_pty:
                                     return std::string("TtyPty");
                                 case Line::connect_socket:
                                     return std::string("ConnectSocket");
                                 default:
                                     return std::string("StdioPty");
                             }
                         });

std::string run_command(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

using TelnetClient = DoorDirectory;

// Debian's telnet in a terminal of 80 x 25 (a private tmux server) plays a game against the
// door's listen line and quits.
TEST_F(TelnetClient, PlaysAGameOverAListenLine) {
    if (!fs::exists("/usr/bin/telnet") || !fs::exists("/usr/bin/tmux")) {
        GTEST_SKIP() << "telnet and tmux are needed";
    }
    const ReservedTcpPort reserved;
    const std::uint16_t port = reserved.number();
    std::ofstream(dir_ / "TAMBLE.CTL", std::ios::binary)
        << "BBSTYPE DOORSYS\r\nSYSOPFIRST JORVA\r\nSYSOPLAST MELKE\r\nSTATUS ON\r\n";
    const std::string binary = tamble_program().string();
    const pid_t door = fork();
    if (door == 0) {
        if (chdir(dir_.c_str()) != 0) _exit(120);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        const std::string line = "TAMBLE_COM1=listen:127.0.0.1:" + std::to_string(port);
        char* envp[] = {const_cast<char*>(line.c_str()), const_cast<char*>("TAMBLE_CONSOLE=off"),
                        const_cast<char*>("TAMBLE_CLOCK_RATE=50"), nullptr};
        exec_program(binary, {const_cast<char*>(binary.c_str()), const_cast<char*>("/N1"), nullptr},
                     envp);
        _exit(121);
    }
    const std::string tmux = "tmux -L tamble-telnet-" + std::to_string(getpid()) + " ";
    // The client retries until the door listens (it starts listening when it opens the port).
    run_command(tmux + "new-session -d -x 80 -y 25 'while ! telnet 127.0.0.1 " +
                std::to_string(port) + "; do sleep 0.1; done; sleep 60'");
    const auto cursor_line = [&] {
        const std::string y = run_command(tmux + "display -p '#{cursor_y}'");
        const std::string pane = run_command(tmux + "capture-pane -p");
        std::istringstream lines(pane);
        std::string row;
        for (int i = 0; i <= std::atoi(y.c_str()) && std::getline(lines, row); ++i) {
        }
        return row;
    };
    int games = 0, status = -1;
    std::string last_pane;
    auto last_change = Clock::now();
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    bool typed_since_change = false;
    while (Clock::now() < deadline) {
        if (waitpid(door, &status, WNOHANG) == door) break;
        const std::string pane = run_command(tmux + "capture-pane -p");
        if (pane != last_pane) {
            last_pane = pane;
            last_change = Clock::now();
            typed_since_change = false;
            continue;
        }
        // The door waits for a key once its screen has stood still for a moment.
        if (typed_since_change || Clock::now() - last_change < std::chrono::milliseconds(300)) {
            poll(nullptr, 0, 50);
            continue;
        }
        const std::string row = cursor_line();
        std::string keys;
        if (row.find("Instructions?") != std::string::npos) keys = "n";
        if (row.find("lay Game") != std::string::npos) keys = games++ < 1 ? "p" : "q";
        if (row.find("Place your bet") != std::string::npos) keys = "1 0 Enter";
        if (row.find("igher, [") != std::string::npos) keys = "h";
        if (row.find("Continue") != std::string::npos || row.find("<More>") != std::string::npos) {
            keys = "Enter";
        }
        if (!keys.empty()) run_command(tmux + "send-keys " + keys);
        typed_since_change = true;
    }
    const std::string pane = run_command(tmux + "capture-pane -p");
    run_command(tmux + "kill-server");
    ASSERT_TRUE(WIFEXITED(status)) << pane;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(games, 2);  // one game played, then the quit
    EXPECT_EQ(read_whole_file(dir_ / "TAMBLE.USR").rfind("John Doe\r\n", 0),
              0u);  // the player kept
}

}  // namespace
