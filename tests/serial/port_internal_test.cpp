// The port layer with the internal driver.

#include <poll.h>
#include <pty.h>
#include <termios.h>

#include <thread>

#include "platform/clock.h"
#include "platform/lines/telnet.h"
#include "platform/terminal_profile.h"
#include "serial_fixture.h"

namespace {

using PortInternal = SerialBench;

TEST_F(PortInternal, CharWaitingIncludesAFullRing) {
    const int caller = connect_caller(1);
    port_use_internal();
    ASSERT_TRUE(port_open(1));
    port_set_baud(2400);
    EXPECT_FALSE(port_char_waiting());
    EXPECT_EQ(port_receive(), 0);
    caller_sends(caller, std::string(2048, 'k'));
    ASSERT_TRUE(wait_for([] { return uart_input_free(1) == 0; }));
    EXPECT_TRUE(port_char_waiting());
    EXPECT_EQ(port_receive(), 'k');
}

// Today's drop files give 115200 and more: the speed reaches the driver whole.
TEST_F(PortInternal, SpeedsPast16BitsKeepTheirDivisor) {
    struct Case {
        std::uint32_t speed;
        std::uint16_t divisor;
    };
    const Case cases[] = {{57600, 2}, {115200, 1},      {230400, 1},
                          {65536, 2}, {65536 + 300, 2}, {0xFFFFFFFF, 1}};
    connect_caller(1);
    port_use_internal();
    ASSERT_TRUE(port_open(1));
    for (const Case& c : cases) {
        port_set_baud(c.speed);
        EXPECT_EQ(uart_divisor(0x3F8), c.divisor) << "speed " << c.speed;
    }
}

// A tty line is set from the drop file's rate whole, whichever driver and whatever speeds the
// driver itself can name.
TEST_F(PortInternal, ATtyLineTakesTheWholeRateWithEitherDriver) {
    const struct {
        bool fossil;
        std::uint32_t speed;
        speed_t line;
    } cases[] = {{true, 115200, B115200},  {true, 57600, B57600},    {true, 2400, B2400},
                 {false, 115200, B115200}, {false, 230400, B230400}, {false, 9600, B9600}};
    for (const auto& c : cases) {
        hardware_reset();
        int master = -1, slave = -1;
        char name[64];
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        LineSpec spec;
        spec.kind = LineKind::tty;
        spec.path = name;
        lines_configure(1, spec);
        if (c.fossil) {
            port_use_fossil();
        } else {
            port_use_internal();
        }
        ASSERT_TRUE(port_open(1));
        port_set_baud(c.speed);
        termios mode{};
        ASSERT_EQ(tcgetattr(slave, &mode), 0);
        EXPECT_EQ(cfgetospeed(&mode), c.line) << (c.fossil ? "FOSSIL " : "UART ") << c.speed;
        port_close();
        close(master);
        close(slave);
    }
}

TEST_F(PortInternal, OpenClosesAnotherOpenPortFirst) {
    connect_caller(1);
    connect_caller(3);
    ASSERT_TRUE(uart_open(3, 16, 16));
    ASSERT_TRUE(port_open(1));
    EXPECT_EQ(uart_input_free(3), 0);  // closed: operations on it yield 0
    EXPECT_TRUE(uart_open(3, 16, 16));
}

TEST_F(PortInternal, RefusedPortMakesEveryOperationInert) {
    EXPECT_FALSE(port_open(5));
    EXPECT_FALSE(port_ready());
    port_set_baud(2400);
    port_send('x');
    port_flush_output();
    port_purge_output();
    EXPECT_EQ(port_receive(), 0);
    EXPECT_FALSE(port_char_waiting());
    EXPECT_FALSE(port_carrier());
    port_close();
}

TEST_F(PortInternal, BytesBothWaysAndCarrierLoss) {
    const int caller = connect_caller(2);
    ASSERT_TRUE(port_open(2));
    port_set_baud(38400);
    EXPECT_TRUE(port_carrier());
    std::string screen;
    for (int i = 0; i < 5000; ++i)
        screen.push_back(static_cast<char>(i * 7));
    for (char c : screen)
        port_send(static_cast<std::uint8_t>(c));
    port_flush_output();
    EXPECT_EQ(caller_reads(caller, screen.size()), screen);
    caller_sends(caller, "H\r");
    ASSERT_TRUE(wait_for([] { return port_char_waiting(); }));
    EXPECT_EQ(port_receive(), 'H');
    ASSERT_TRUE(wait_for([] { return port_char_waiting(); }));
    EXPECT_EQ(port_receive(), '\r');
    close(caller);
    callers.clear();
    EXPECT_TRUE(wait_for([] { return !port_carrier(); }));
    port_send('x');  // goes nowhere, returns
    port_flush_output();
    port_close();
}

}  // namespace

namespace {

TEST_F(PortInternal, CallerThatStopsReadingIsLostAfterAMinute) {
    const int caller = connect_caller(1);
    int small = 4096;
    setsockopt(doors.back(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(caller, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    clock_set_rate(1000.0);  // the minute passes in 60 ms
    ASSERT_TRUE(port_open(1));
    port_set_baud(38400);
    long sent = 0;
    while (port_carrier() && sent < 10'000'000) {
        port_send('x');
        ++sent;
    }
    EXPECT_FALSE(port_carrier());
    port_flush_output();  // returns: the bytes go nowhere now
    port_close();
    clock_init();  // the clock as the program starts it
}

TEST_F(PortInternal, FloodIsKeptUpToTheRingAndTheRestDropped) {
    const int caller = connect_caller(1);
    ASSERT_TRUE(port_open(1));
    port_set_baud(38400);
    std::thread flood([caller] { caller_sends(caller, std::string(100'000, '\x80')); });
    ASSERT_TRUE(wait_for([] { return uart_input_free(1) == 0; }));
    long taken = 0;
    // Reading while the flood goes on: every byte that arrives is a flood byte, none is torn.
    while (taken < 200'000 &&
           (port_char_waiting() || wait_for([] { return port_char_waiting(); }, 1))) {
        EXPECT_EQ(port_receive(), 0x80);
        ++taken;
    }
    flood.join();
    EXPECT_GE(taken, 2048);
    EXPECT_TRUE(port_carrier());
}

}  // namespace

namespace {

TEST_F(PortInternal, LineClosedInTheMiddleOfAWriteEndsTheCallWithoutHanging) {
    const int caller = connect_caller(1);
    ASSERT_TRUE(port_open(1));
    port_set_baud(38400);
    std::thread reader([caller] {
        // The caller takes the first kilobyte, then goes away mid-screen.
        std::string got = caller_reads(caller, 1024);
        close(caller);
    });
    long sent = 0;
    while (port_carrier() && sent < 100'000'000) {
        port_send(static_cast<std::uint8_t>(sent));
        ++sent;
    }
    reader.join();
    callers.clear();
    EXPECT_FALSE(port_carrier());
    EXPECT_GE(sent, 1024);
    port_flush_output();
    port_close();
}

}  // namespace

namespace {

// A screen's runs are longer than the line's queue has room for, and a small socket buffer makes
// the stream stop taking them halfway: the caller still gets every byte once, in order, with
// telnet's doubled 0xFF and the profile's bytes as a byte at a time would have made them.
TEST_F(PortInternal, RunsPastTheLinesRoomArriveWholeThroughTelnetAndProfile) {
    struct Case {
        bool telnet;
        TerminalProfile profile;
    };
    const Case cases[] = {{true, TerminalProfile::cp437},
                          {false, TerminalProfile::utf8},
                          {true, TerminalProfile::utf8}};
    std::string screen;
    for (int i = 0; i < 30'000; ++i)
        screen.push_back(static_cast<char>(i % 5 == 0 ? 0xFF : i * 7));
    for (const Case& c : cases) {
        SetUp();
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        int small = 4096;
        setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        setsockopt(pair[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        doors.push_back(pair[0]);
        callers.push_back(pair[1]);
        LineSpec spec;
        spec.kind = LineKind::fd;
        spec.fd = pair[0];
        spec.telnet = c.telnet;
        spec.profile = c.profile;
        lines_configure(1, spec);

        std::string expected = c.telnet ? TelnetCodec().opening_offer() : "";
        std::string profiled;
        ProfileEncoder(c.profile).encode(screen, profiled);
        if (c.telnet) {
            TelnetCodec::encode_run(reinterpret_cast<const std::uint8_t*>(profiled.data()),
                                    profiled.size(), expected);
        } else {
            expected += profiled;
        }
        // The caller reads as a terminal does, blocked on its socket: not in the platform's
        // waits, which would take the program's wake-ups.
        std::string got;
        std::thread reader([&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (got.size() < expected.size() && std::chrono::steady_clock::now() < deadline) {
                pollfd readable{pair[1], POLLIN, 0};
                if (poll(&readable, 1, 100) <= 0) continue;
                char buffer[4096];
                const ssize_t n = recv(pair[1], buffer, sizeof buffer, 0);
                if (n <= 0) break;
                got.append(buffer, static_cast<std::size_t>(n));
            }
        });
        ASSERT_TRUE(port_open(1));
        port_set_baud(38400);
        for (char byte : screen)
            port_send(static_cast<std::uint8_t>(byte));
        port_flush_output();
        reader.join();
        EXPECT_TRUE(got == expected)
            << "telnet " << c.telnet << ", profile " << static_cast<int>(c.profile) << ": "
            << got.size() << " bytes of " << expected.size();
        port_close();
        TearDown();
        callers.clear();
        doors.clear();
    }
}

}  // namespace
