// Standard input/output as the caller's line, the way BBS software starts a native door on a pty
// left in line mode: raw for the run, given back on the way out, hang-up as carrier loss. Each
// case runs the door's side in a child process whose standard input/output is a pty's slave.

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/fossil/int14.h"
#include "platform/hardware/cpu.h"
#include "platform/hardware/machine.h"
#include "platform/lines/lines.h"
#include "platform/process.h"
#include "tests/support/line_helpers.h"

namespace {

Registers fossil_al(std::uint8_t function, std::uint8_t al = 0) {
    Registers r;
    r.set_ah(function);
    r.set_al(al);
    r.dx = 0;
    int14(r);
    return r;
}

std::string read_exactly(int fd, std::size_t count) {
    std::string got;
    while (got.size() < count) {
        char c;
        if (read(fd, &c, 1) != 1) break;
        got.push_back(c);
    }
    return got;
}

// The door's side: FOSSIL on port 1, standard input/output behind it.
enum class Then { end, wait_for_hangup, sighup };

[[noreturn]] void door_child(int slave, Then then) {
    dup2(slave, 0);
    dup2(slave, 1);
    close(slave);
    process_set_test_mode(false);
    if (fossil_al(0x04).ax != 0x1954) _exit(10);
    fossil_al(0x01, 'R');  // ready: the terminal is raw now
    fossil_al(0x01, '\n');
    fossil_al(0x08);
    if (!wait_for([] { return (fossil_al(0x03).ah() & 0x01) != 0; })) _exit(11);
    if (fossil_al(0x02).al() != 'q') _exit(12);
    fossil_al(0x01, 'A');
    fossil_al(0x08);
    if (then == Then::sighup) process_raise_for_test(SIGHUP);
    if (then != Then::end) {
        // The waits go on (the line has claimed the hang-up) and see the carrier gone.
        if (!wait_for([] { return !(fossil_al(0x03).al() & 0x80); })) _exit(13);
        end_program(7);
    }
    end_program(0);
}

int wait_child(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class LinesStdio : public ::testing::Test {
  protected:
    void SetUp() override {
        clock_init();
        process_set_test_mode(false);
        hardware_reset();
        termios cooked{};
        cfmakeraw(&cooked);
        cooked.c_lflag |= ICANON | ECHO | ISIG;
        cooked.c_oflag |= OPOST | ONLCR;
        cooked.c_iflag |= ICRNL;
        ASSERT_EQ(openpty(&master, &slave, nullptr, &cooked, nullptr), 0);
    }
    void TearDown() override {
        if (master >= 0) close(master);
        close(slave);
    }
    int master = -1, slave = -1;
};

TEST_F(LinesStdio, TerminalIsRawForTheRunAndGivenBackAtTheEnd) {
    const pid_t child = fork();
    if (child == 0) {
        close(master);
        door_child(slave, Then::end);
    }
    EXPECT_EQ(read_exactly(master, 2), "R\n");  // no CR added: output is not translated
    termios during{};
    ASSERT_EQ(tcgetattr(slave, &during), 0);
    EXPECT_FALSE(during.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(during.c_oflag & OPOST);
    ASSERT_EQ(write(master, "q", 1), 1);  // no Enter needed, and no echo comes back
    EXPECT_EQ(read_exactly(master, 1), "A");
    EXPECT_EQ(wait_child(child), 0);
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_TRUE(after.c_lflag & ICANON);
    EXPECT_TRUE(after.c_lflag & ECHO);
    EXPECT_TRUE(after.c_oflag & OPOST);
}

TEST_F(LinesStdio, HangUpOfThePtyIsCarrierLoss) {
    const pid_t child = fork();
    if (child == 0) {
        close(master);
        door_child(slave, Then::wait_for_hangup);
    }
    EXPECT_EQ(read_exactly(master, 2), "R\n");
    ASSERT_EQ(write(master, "q", 1), 1);
    EXPECT_EQ(read_exactly(master, 1), "A");
    close(master);
    master = -1;
    EXPECT_EQ(wait_child(child), 7);
}

TEST_F(LinesStdio, SighupOnTheCallersTerminalIsCarrierLoss) {
    const pid_t child = fork();
    if (child == 0) {
        close(master);
        door_child(slave, Then::sighup);
    }
    EXPECT_EQ(read_exactly(master, 2), "R\n");
    ASSERT_EQ(write(master, "q", 1), 1);
    EXPECT_EQ(read_exactly(master, 1), "A");
    EXPECT_EQ(wait_child(child), 7);
}

TEST(LinesStall, OutputNobodyTakesForAMinuteDropsTheCarrier) {
    clock_init();
    process_set_test_mode(false);
    hardware_reset();
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    int small = 4096;
    setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(pair[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    LineSpec spec;
    spec.kind = LineKind::fd;
    spec.fd = pair[0];
    lines_configure(1, spec);
    clock_set_rate(1000.0);  // the minute passes in 60 ms
    ASSERT_EQ(fossil_al(0x04).ax, 0x1954);
    int sent = 0;
    while ((fossil_al(0x03).al() & 0x80) && sent < 10'000'000) {
        fossil_al(0x01, 'x');  // returns even when the caller has stopped reading
        ++sent;
    }
    EXPECT_FALSE(fossil_al(0x03).al() & 0x80);
    fossil_al(0x08);  // and so does the flush
    clock_init();     // the clock as the program starts it
    hardware_reset();
    close(pair[0]);
    close(pair[1]);
}

}  // namespace
