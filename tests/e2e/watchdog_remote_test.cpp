// A remote call on a socket pair, the whole program running: the hang-up signal, and the sysop's
// keys, which exist only on a console terminal that is not the caller's line. (Carrier loss over
// every kind of line is in the serial link's whole-program tests.)

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "tests/e2e/watchdog_tmux.h"
#include "tests/support/exec_program.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr auto BOUND = std::chrono::seconds(30);

// Collects what a descriptor delivers on a thread of its own, so the door never blocks writing.
class Reader {
  public:
    explicit Reader(int fd) : fd_(fd), thread_([this] { loop(); }) {}
    ~Reader() {
        stop_ = true;
        thread_.join();
    }
    std::string text() {
        std::lock_guard lock(mutex_);
        return text_;
    }
    bool wait_for(const std::string& wanted) {
        for (const auto deadline = Clock::now() + BOUND; Clock::now() < deadline;) {
            if (text().find(wanted) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool closed() const { return closed_; }

  private:
    void loop() {
        char buffer[4096];
        while (!stop_ && !closed_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            std::lock_guard lock(mutex_);
            text_.append(buffer, static_cast<std::size_t>(n));
        }
    }
    int fd_;
    std::mutex mutex_;
    std::string text_;
    std::atomic<bool> stop_{false}, closed_{false};
    std::thread thread_;
};

class WatchdogRemote : public ::testing::Test {
  protected:
    void SetUp() override {
        const fs::path source = source_dir();
        tamble_ = tamble_program().string();
        ASSERT_TRUE(fs::exists(tamble_)) << tamble_;
        char templ[] = "/tmp/tamble-remote-XXXXXX";
        dir_ = mkdtemp(templ);
        for (const auto& entry : fs::directory_iterator(fs::path(source) / "data"))
            fs::copy_file(entry.path(), fs::path(dir_) / entry.path().filename());
        std::ofstream(fs::path(dir_) / "TAMBLE.CTL", std::ios::binary)
            << "BBSTYPE RBBS\r\nSTATUS ON\r\n";
        std::ofstream(fs::path(dir_) / "DORINFO1.DEF", std::ios::binary)
            << "The Test BBS\r\nJORVA\r\nMELKE\r\nCOM1\r\n19200 BAUD,N,8,1\r\n 0\r\nPAT\r\n"
               "CALLER\r\nTOWN\r\n2\r\n10\r\n60\r\n";
    }
    void TearDown() override {
        caller_.reset();
        console_.reset();
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {caller_fd_, master_fd_})
            if (fd >= 0) close(fd);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Starts the door with the caller on a socket; the console on a pseudo-terminal of the test
    // (the sysop's own) or, with `console_pty` false, on no terminal at all.
    void start(bool console_pty) {
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        std::string console = "auto";
        if (console_pty) {
            master_fd_ = posix_openpt(O_RDWR | O_NOCTTY);
            ASSERT_GE(master_fd_, 0);
            ASSERT_EQ(grantpt(master_fd_), 0);
            ASSERT_EQ(unlockpt(master_fd_), 0);
            const winsize size{25, 80, 0, 0};
            ioctl(master_fd_, TIOCSWINSZ, &size);
            console = ptsname(master_fd_);
            console_ = std::make_unique<Reader>(master_fd_);
        }
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            close(pair[0]);
            const int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
            if (chdir(dir_.c_str()) != 0) _exit(126);
            setenv("TAMBLE_COM1", ("fd:" + std::to_string(pair[1])).c_str(), 1);
            setenv("TAMBLE_CONSOLE", console.c_str(), 1);
            setenv("TERM", "xterm", 1);
            setenv("COMSPEC", "/bin/true", 1);
            exec_program(tamble_, {tamble_.data(), const_cast<char*>("/N1"), nullptr}, environ);
            _exit(127);
        }
        close(pair[1]);
        caller_fd_ = pair[0];
        caller_ = std::make_unique<Reader>(caller_fd_);
    }

    void send(const std::string& bytes) {
        ASSERT_EQ(write(caller_fd_, bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    void sysop_types(const std::string& bytes) {
        ASSERT_EQ(write(master_fd_, bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    void hang_up() {
        caller_.reset();
        close(caller_fd_);
        caller_fd_ = -1;
    }

    // The door's exit code, -1 if it did not end within the bound.
    int exit_code() {
        for (const auto deadline = Clock::now() + BOUND; Clock::now() < deadline;) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    std::size_t menus_drawn() {
        const std::string seen = caller_->text();
        std::size_t count = 0;
        for (std::size_t at = seen.find("]uit: "); at != std::string::npos;
             at = seen.find("]uit: ", at + 1))
            ++count;
        return count;
    }
    bool wait_menus(std::size_t count) {
        for (const auto deadline = Clock::now() + BOUND; Clock::now() < deadline;) {
            if (menus_drawn() >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Quits at the main menu and answers every "Press any key" of the score screens on the way
    // out, until the farewell.
    bool quit_game() {
        send("q");
        std::size_t answered = 0;
        for (const auto deadline = Clock::now() + BOUND; Clock::now() < deadline;) {
            const std::string seen = caller_->text();
            if (seen.find("Returning To BBS") != std::string::npos) return true;
            std::size_t prompts = 0;
            for (std::size_t at = seen.find("to Continue:"); at != std::string::npos;
                 at = seen.find("to Continue:", at + 1))
                ++prompts;
            for (; answered < prompts; ++answered)
                send(" ");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    void to_menu() {
        ASSERT_TRUE(caller_->wait_for("Instructions? (y/N): ")) << caller_->text();
        send("n");
        ASSERT_TRUE(caller_->wait_for("]uit: ")) << caller_->text();
    }

    std::string tamble_, dir_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int caller_fd_ = -1, master_fd_ = -1;
    std::unique_ptr<Reader> caller_, console_;
};

TEST_F(WatchdogRemote, TheHangUpSignalEndsTheCallLikeCarrierLoss) {
    start(false);
    to_menu();
    kill(pid_, SIGHUP);
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(WatchdogRemote, TheCallersBytesNeverReachTheSysopKeys) {
    start(true);
    to_menu();
    // What a terminal sends for ALT-C, ALT-H, ALT-D and the up arrow, and the PC codes of ALT-C,
    // ALT-H and the up arrow, each with the number of keys the menu gets from it. One at a time:
    // the board's screen file takes keys typed ahead while it is shown.
    const std::pair<std::string, int> attacks[] = {
        {"\x1b"
         "c",
         2},
        {"\x1b"
         "h",
         2},
        {"\x1b"
         "d",
         2},
        {"\x1b[A", 1},
        {std::string("\0\x2E", 2), 1},
        {std::string("\0\x23", 2), 1},
        {std::string("\0H", 2), 1},
    };
    for (const auto& [bytes, keys] : attacks) {
        const std::size_t menus = menus_drawn() + static_cast<std::size_t>(keys);
        send(bytes);
        ASSERT_TRUE(wait_menus(menus)) << caller_->text();
    }
    ASSERT_TRUE(quit_game()) << caller_->text();
    EXPECT_EQ(exit_code(), 0);
    const std::string seen = caller_->text();
    for (const char* text : {"Chat mode enabled", "Sysop using system", "Sysop dropping to Dos"})
        EXPECT_EQ(seen.find(text), std::string::npos) << text;
}

TEST_F(WatchdogRemote, TheSysopsConsoleHasTheHotKeys) {
    start(true);
    to_menu();
    sysop_types(
        "\x1b"
        "c");  // ALT-C on the sysop's terminal
    EXPECT_TRUE(caller_->wait_for("Chat mode enabled. ESC exits.")) << caller_->text();
}

TEST_F(WatchdogRemote, WithoutAConsoleTerminalOnlyTheCallerTypes) {
    start(false);  // standard input at end of file, no terminal anywhere
    to_menu();
    EXPECT_TRUE(quit_game()) << caller_->text();
    EXPECT_EQ(exit_code(), 0);
    // The menu was drawn once: no key from anywhere but the caller answered it.
    EXPECT_EQ(menus_drawn(), 1u) << caller_->text();
}

TEST_F(WatchdogRemote, AClosedConsoleTerminalDeliversNoKeys) {
    start(true);
    ASSERT_TRUE(caller_->wait_for("Instructions? (y/N): ")) << caller_->text();
    console_.reset();
    close(master_fd_);  // the sysop's terminal goes away
    master_fd_ = -1;
    send("n");
    ASSERT_TRUE(caller_->wait_for("]uit: ")) << caller_->text();
    EXPECT_TRUE(quit_game()) << caller_->text();
    EXPECT_EQ(exit_code(), 0);
    EXPECT_EQ(menus_drawn(), 1u) << caller_->text();
}

}  // namespace
