// The port layer with the internal driver.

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
