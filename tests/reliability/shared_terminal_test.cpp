// Remote doors started from one terminal (a host that runs each node's door from the terminal it
// was started on) leave that terminal alone: overlapping, and ended in any order, none of them
// changes its modes or writes to it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/reliability/door_process.h"
#include "tests/support/test_paths.h"

namespace {

// Opens one pseudo-terminal and starts several doors on it as child processes, with a socket pair
// per door as its caller's line. A run starts the doors one at a time up to their first prompt,
// then hangs up their callers in a given order. After each start and each end the terminal's
// settings are compared with a snapshot taken before any door ran. Whatever the doors write to the
// terminal arrives at the master side and is gathered there, to be found empty at the end of the
// run.
struct RemoteDoor {
    pid_t pid = -1;
    int caller = -1;
    std::string output;
};

class SharedTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        path_ = ptsname(master_);
        const winsize size{25, 80, 0, 0};
        ioctl(master_, TIOCSWINSZ, &size);
        slave_ = open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(slave_, 0);
        tcgetattr(slave_, &before_);
        dir_.remote_setup();
    }
    // Only doors that a failed assertion left running are killed here, since end() sets both
    // caller and pid to -1.
    void TearDown() override {
        for (RemoteDoor& door : doors_) {
            if (door.caller >= 0) close(door.caller);
            if (door.pid > 0) {
                kill(door.pid, SIGKILL);
                waitpid(door.pid, nullptr, 0);
            }
        }
        close(slave_);
        close(master_);
    }

    // A door for node `node` whose standard input, output and error are the shared terminal,
    // with TAMBLE_CONSOLE left unset and its caller on a socket.
    void start(int node) {
        int pair[2];
        // Close-on-exec keeps a later door from carrying an earlier caller's end of the socket,
        // which would hide that caller's hang-up from its door.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        const std::string binary = tamble_program().string();
        const std::string node_switch = "/N" + std::to_string(node);
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir_.path().c_str()) != 0) _exit(127);
            const int terminal = open(path_.c_str(), O_RDWR | O_NOCTTY);
            for (int fd = 0; fd <= 2; ++fd)
                dup2(terminal, fd);
            // The copy made by dup2 does not inherit close-on-exec, so descriptor 3 survives
            // execve and matches fd:3 in the environment below.
            dup2(pair[1], 3);
            close_range(4, ~0U, 0);
            const char* argv[] = {binary.c_str(), node_switch.c_str(), nullptr};
            const char* envp[] = {"TAMBLE_COM1=fd:3", "TAMBLE_CLOCK_RATE=50", "TERM=xterm",
                                  "PATH=/usr/bin:/bin", nullptr};
            execve(binary.c_str(), const_cast<char**>(argv), const_cast<char**>(envp));
            _exit(127);
        }
        close(pair[1]);
        doors_.push_back(RemoteDoor{pid, pair[0], ""});
    }

    // Reads every caller's bytes and the terminal's, until door `index` shows its first prompt.
    bool wait_for_prompt(std::size_t index) {
        // Each round waits at most 10 ms, so 3000 rounds give up after about 30 seconds of
        // silence.
        for (int round = 0; round < 3000; ++round) {
            read_all();
            if (doors_[index].output.find("Instructions? (y/N): ") != std::string::npos)
                return true;
            pollfd watch{doors_[index].caller, POLLIN, 0};
            poll(&watch, 1, 10);
        }
        return false;
    }

    // Takes what is there without blocking: the sockets by MSG_DONTWAIT, the master by a poll with
    // no wait before each read.
    void read_all() {
        char buffer[65536];
        for (RemoteDoor& door : doors_) {
            ssize_t n;
            while (door.caller >= 0 &&
                   (n = recv(door.caller, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
                door.output.append(buffer, static_cast<std::size_t>(n));
        }
        pollfd watch{master_, POLLIN, 0};
        ssize_t n;
        while (poll(&watch, 1, 0) > 0 && (watch.revents & POLLIN) &&
               (n = read(master_, buffer, sizeof buffer)) > 0)
            terminal_output_.append(buffer, static_cast<std::size_t>(n));
    }

    // The caller of door `index` hangs up; the door ends.
    int end(std::size_t index) {
        close(doors_[index].caller);
        doors_[index].caller = -1;
        int status = 0;
        waitpid(doors_[index].pid, &status, 0);
        doors_[index].pid = -1;
        // A door killed by a signal gives 128 plus its number, so SIGKILL (9) gives 137 and cannot
        // pass for exit code 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    bool terminal_unchanged() const {
        termios now{};
        tcgetattr(slave_, &now);
        return same_terminal_settings(now, before_);
    }

    // The order must name every index from 0 to its size less one exactly once: its size sets how
    // many doors start, and door i runs as node i + 1.
    void run_in_order(const std::vector<std::size_t>& order) {
        doors_.clear();
        for (std::size_t i = 0; i < order.size(); ++i) {
            start(static_cast<int>(i + 1));
            ASSERT_TRUE(wait_for_prompt(i)) << doors_[i].output;
            EXPECT_TRUE(terminal_unchanged()) << "after door " << i + 1 << " started";
        }
        for (const std::size_t index : order) {
            EXPECT_EQ(end(index), 0);
            EXPECT_TRUE(terminal_unchanged()) << "after door " << index + 1 << " ended";
        }
        // Picks up anything written while the doors were ending; the text accumulates over all
        // runs of a test.
        read_all();
        EXPECT_EQ(terminal_output_, "");
    }

    DoorDirectory dir_;
    // The slave stays open for the whole test, so the master does not report a hang-up once the
    // last door has gone.
    int master_ = -1, slave_ = -1;
    std::string path_, terminal_output_;
    termios before_{};
    std::vector<RemoteDoor> doors_;
};

TEST_F(SharedTerminal, TwoDoorsEndedInEitherOrderLeaveItsModes) {
    run_in_order({0, 1});
    run_in_order({1, 0});
}

TEST_F(SharedTerminal, EightDoorsEndedInMixedOrdersLeaveItsModes) {
    run_in_order({0, 1, 2, 3, 4, 5, 6, 7});
    run_in_order({7, 6, 5, 4, 3, 2, 1, 0});
    // Door 3, which is node 4, ends first here while the seven others still run.
    run_in_order({3, 0, 7, 1, 6, 2, 5, 4});
}

}  // namespace
