#pragma once
// A UART driver test bench: the emulated PC with a socketpair behind each port the test uses;
// the test holds the caller's end.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/hardware/cpu.h"
#include "platform/hardware/io_bus.h"
#include "platform/hardware/machine.h"
#include "platform/hardware/uart_registers.h"
#include "platform/lines/lines.h"
#include "platform/process.h"
#include "serial/port.h"
#include "serial/uart.h"

// Waits, sleeping in the platform, until `done` holds; false after a generous bound.
inline bool wait_for(const std::function<bool()>& done, int seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        cpu_halt(20);
    }
    return true;
}

// The divisor latch of the UART at `base`, read as the driver wrote it.
inline std::uint16_t uart_divisor(std::uint16_t base) {
    const std::uint8_t lcr = bus_in(base + uart_reg::LCR);
    bus_out(base + uart_reg::LCR, lcr | uart_bits::LCR_DLAB);
    const std::uint16_t divisor = static_cast<std::uint16_t>(bus_in(base + uart_reg::DLM) << 8 |
                                                             bus_in(base + uart_reg::DLL));
    bus_out(base + uart_reg::LCR, lcr);
    return divisor;
}

class SerialBench : public ::testing::Test {
  protected:
    void SetUp() override {
        clock_init();
        process_set_test_mode(false);
        hardware_reset();
        port_reset_defaults();
        LineSpec nothing;
        nothing.kind = LineKind::none;
        for (int port = 1; port <= 4; ++port)
            lines_configure(port, nothing);
    }
    void TearDown() override {
        uart_close_all();
        hardware_reset();
        for (int fd : callers)
            close(fd);
        for (int fd : doors)
            close(fd);
    }
    // Puts a socketpair behind `port`; returns the caller's end.
    int connect_caller(int port) {
        int pair[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        LineSpec spec;
        spec.kind = LineKind::fd;
        spec.fd = pair[0];
        lines_configure(port, spec);
        doors.push_back(pair[0]);
        callers.push_back(pair[1]);
        return pair[1];
    }
    static void caller_sends(int fd, const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            ASSERT_GT(n, 0);
            done += static_cast<std::size_t>(n);
        }
    }
    // Reads from the caller's end until `count` bytes have come (or the bound passes).
    static std::string caller_reads(int fd, std::size_t count) {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            char buffer[4096];
            const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                got.append(buffer, static_cast<std::size_t>(n));
            } else {
                cpu_halt(20);
            }
        }
        return got;
    }

    std::vector<int> callers, doors;
};
