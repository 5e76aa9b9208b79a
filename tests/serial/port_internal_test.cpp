// The port layer with the internal driver.

#include <thread>

#include "platform/clock.h"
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
