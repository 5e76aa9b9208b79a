// The internal UART driver against the emulated 8250s and 8259, register by register.

#include <thread>

#include "platform/hardware/uart_registers.h"
#include "platform/lines/device_thread.h"
#include "platform/lines/hardware_lock.h"
#include "serial_fixture.h"

namespace {

// Runs the UART driver through its calls and checks what these leave in the chip's registers, the
// interrupt controller's mask, the vector table and the rings. Received bytes travel from the
// caller's socket through the emulated chip into the receive ring, on their own time, so a test
// that sends some waits for the ring's state to change before it reads. The fixture resets the
// machine around each test, and a port has no line behind it until connect_caller supplies one.
constexpr std::uint16_t COM1 = 0x3F8;

// Does nothing: its address marks the vector's earlier owner, so a test can tell whether close put
// back the handler that open replaced.
void sentinel_handler(Registers&) {}

using UartDriver = SerialBench;

TEST_F(UartDriver, SetLineWritesDivisorLineControlAndModemControl) {
    struct Case {
        std::int32_t speed;
        std::uint16_t divisor;
    };
    const Case cases[] = {{2400, 0x0030}, {300, 0x0180}, {0, 0x0900}, {20, 0x0900},
                          {1200, 96},     {9600, 12},    {19200, 6},  {38400, 3},
                          {57600, 2},     {115200, 1},   {200000, 1}, {-5, 0x0900}};
    ASSERT_TRUE(uart_open(1, 2048, 256));
    for (const Case& c : cases) {
        uart_set_line(1, c.speed, 8, 'N', 1);
        EXPECT_EQ(uart_divisor(COM1), c.divisor) << "speed " << c.speed;
        EXPECT_EQ(bus_in(COM1 + uart_reg::LCR), 0x03) << "speed " << c.speed;
    }
    EXPECT_EQ(bus_in(COM1 + uart_reg::MCR), 0x0B);

    uart_set_line(1, 2400, 7, 'e', 2);
    EXPECT_EQ(bus_in(COM1 + uart_reg::LCR), 0x1E);
    uart_set_line(1, 2400, 9, 'x', 3);  // out-of-range values: 8 data bits, no parity, 1 stop
    EXPECT_EQ(bus_in(COM1 + uart_reg::LCR), 0x03);
}

TEST_F(UartDriver, OpenHooksTheLineAndCloseGivesItBack) {
    connect_caller(1);
    set_vector(0x0C, sentinel_handler);
    bus_out(COM1 + uart_reg::IER, 0x05);  // what an earlier program left there
    ASSERT_TRUE(uart_open(1, 2048, 256));
    EXPECT_FALSE(uart_open(1, 2048, 256));  // a second open of an open port
    EXPECT_FALSE(uart_open(5, 2048, 256));
    EXPECT_FALSE(uart_open(0, 2048, 256));
    EXPECT_EQ(bus_in(COM1 + uart_reg::IER), 0x0D);
    EXPECT_EQ(get_vector(0x0C), &uart_interrupt);
    EXPECT_EQ(bus_in(0x21) & 0x10, 0);
    uart_close(1);
    EXPECT_EQ(get_vector(0x0C), &sentinel_handler);
    EXPECT_EQ(bus_in(COM1 + uart_reg::IER), 0x05);
    EXPECT_EQ(bus_in(COM1 + uart_reg::MCR) & 0x0B, 0);  // close leaves MCR alone (never set here)
}

// Ports 1 and 3 share IRQ 4, so restoring the vector at the first close would cut off the port
// still open.
TEST_F(UartDriver, SharedIrqKeepsTheVectorUntilTheLastPortCloses) {
    connect_caller(1);
    connect_caller(3);
    set_vector(0x0C, sentinel_handler);
    ASSERT_TRUE(uart_open(1, 2048, 256));
    ASSERT_TRUE(uart_open(3, 2048, 256));
    uart_close(1);
    EXPECT_EQ(get_vector(0x0C), &uart_interrupt);
    uart_close(3);
    EXPECT_EQ(get_vector(0x0C), &sentinel_handler);

    // The DOS shell's close and reopen: hooked again, rings empty.
    ASSERT_TRUE(uart_open(1, 2048, 256));
    EXPECT_EQ(get_vector(0x0C), &uart_interrupt);
    EXPECT_EQ(uart_input_free(1), 2048);
    EXPECT_EQ(uart_status_flags(1), uart_status::input_empty | uart_status::output_empty);
}

// The wire is infinitely fast: the next byte stays on the line while the ring is full, so a
// paste larger than the ring loses nothing.
TEST_F(UartDriver, ReceiveRingFillsAtSizeAndTheNextByteWaitsOnTheLine) {
    const int caller = connect_caller(1);
    ASSERT_TRUE(uart_open(1, 2048, 256));
    uart_set_line(1, 38400, 8, 'N', 1);
    EXPECT_EQ(uart_input_free(1), 2048);
    EXPECT_EQ(uart_receive(1), 0);

    std::string bytes;
    for (int i = 0; i < 5000; ++i)
        bytes.push_back(static_cast<char>('A' + i % 26));
    caller_sends(caller, bytes);
    ASSERT_TRUE(wait_for([] { return uart_input_free(1) == 0; }));
    EXPECT_TRUE(uart_status_flags(1) & uart_status::input_full);
    EXPECT_FALSE(uart_status_flags(1) & uart_status::input_overrun);

    std::string got;
    while (got.size() < bytes.size()) {
        if (!wait_for([] { return !(uart_status_flags(1) & uart_status::input_empty); })) break;
        got.push_back(static_cast<char>(uart_receive(1)));
        EXPECT_FALSE(uart_status_flags(1) & uart_status::input_overrun);
    }
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(uart_input_free(1), 2048);
}

TEST_F(UartDriver, TransmitRingFullWaitsAndEveryByteGoesOutInOrder) {
    const int caller = connect_caller(1);
    ASSERT_TRUE(uart_open(1, 2048, 256));
    uart_set_line(1, 38400, 8, 'N', 1);
    // Stall the transmitter: IRQ 4 masked at the controller, so no interrupt empties the ring.
    bus_out(0x21, static_cast<std::uint8_t>(bus_in(0x21) | 0x10));
    std::string bytes;
    for (int i = 0; i < 257; ++i)
        bytes.push_back(static_cast<char>(i));
    for (int i = 0; i < 256; ++i)
        uart_send(1, static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]));
    EXPECT_TRUE(uart_status_flags(1) & uart_status::output_full);

    std::atomic<bool> sent{false};
    std::thread last([&] {
        uart_send(1, static_cast<std::uint8_t>(bytes[256]));
        sent = true;
    });
    EXPECT_FALSE(sent);
    bus_out(0x21, static_cast<std::uint8_t>(bus_in(0x21) & ~0x10));
    last.join();
    EXPECT_TRUE(sent);
    uart_drain(1);
    EXPECT_TRUE(uart_status_flags(1) & uart_status::output_empty);
    EXPECT_EQ(bus_in(COM1 + uart_reg::IER) & uart_bits::IER_THRI, 0);
    EXPECT_EQ(caller_reads(caller, 257), bytes);
}

// As on a PC, the transmit interrupt that uart_send raises is taken the moment it enables
// interrupts again: with the device thread stopped, each byte still leaves the ring before the
// call returns, and reaches the caller once the thread runs again.
TEST_F(UartDriver, TheTransmitInterruptIsTakenAsInterruptsAreEnabled) {
    const int caller = connect_caller(1);
    ASSERT_TRUE(uart_open(1, 2048, 256));
    uart_set_line(1, 38400, 8, 'N', 1);
    device_thread_stop();
    std::string bytes;
    for (int i = 0; i < 300; ++i) {
        bytes.push_back(static_cast<char>('a' + i % 26));
        uart_send(1, static_cast<std::uint8_t>(bytes.back()));
        ASSERT_TRUE(uart_status_flags(1) & uart_status::output_empty) << i;
        ASSERT_EQ(bus_in(COM1 + uart_reg::IER) & uart_bits::IER_THRI, 0) << i;
    }
    device_thread_start();
    EXPECT_EQ(caller_reads(caller, 300), bytes);
}

TEST_F(UartDriver, FifoBitsInIirAreMaskedSoTheRoutineNeverLoops) {
    const int caller = connect_caller(1);
    {
        std::lock_guard lock(hardware_mutex());
        // With these bits set, "nothing pending" reads as 0xC1 instead of 0x01, so a routine
        // comparing the whole register would never see the end. The lock covers state shared with
        // the device thread, and the braces release it before the driver is called.
        machine().uarts[0].set_fifo_bits(0xC0);
    }
    ASSERT_TRUE(uart_open(1, 2048, 256));
    uart_set_line(1, 38400, 8, 'N', 1);
    caller_sends(caller, "HL");
    ASSERT_TRUE(wait_for([] { return uart_input_free(1) == 2046; }));
    EXPECT_EQ(uart_receive(1), 'H');
    EXPECT_EQ(uart_receive(1), 'L');
    uart_send(1, '!');
    uart_drain(1);
    EXPECT_EQ(caller_reads(caller, 1), "!");
}

TEST_F(UartDriver, CarrierIsDcdReadEachTime) {
    const int caller = connect_caller(1);
    EXPECT_TRUE(uart_carrier(1));  // the port need not be open
    EXPECT_FALSE(uart_carrier(5));
    EXPECT_FALSE(uart_carrier(2));  // nothing attached
    // Ends the connection but keeps the descriptor open, as TearDown still closes it.
    shutdown(caller, SHUT_RDWR);
    EXPECT_TRUE(wait_for([] { return !uart_carrier(1); }));
}

TEST_F(UartDriver, OperationsOnAClosedPortDoNothing) {
    uart_send(1, 'x');
    // Has to return at once, though no interrupt will ever empty a closed port's ring.
    uart_drain(1);
    uart_reset_buffers(1, 'B');
    uart_set_line(1, 2400, 8, 'N', 1);
    uart_close(1);
    EXPECT_EQ(uart_receive(1), 0);
    EXPECT_EQ(uart_input_free(1), 0);
    EXPECT_EQ(uart_input_free(7), 0);
}

TEST_F(UartDriver, ResetBuffersEmptiesTheChosenRing) {
    const int caller = connect_caller(1);
    ASSERT_TRUE(uart_open(1, 2048, 256));
    uart_set_line(1, 38400, 8, 'N', 1);
    caller_sends(caller, "abc");
    ASSERT_TRUE(wait_for([] { return uart_input_free(1) == 2045; }));
    uart_reset_buffers(1, 'o');
    EXPECT_EQ(uart_input_free(1), 2045);
    // Only 'i' empties the receive ring: 'o' and an unknown letter leave the three bytes in place
    // (2048 - 3 = 2045).
    uart_reset_buffers(1, 'x');
    EXPECT_EQ(uart_input_free(1), 2045);
    uart_reset_buffers(1, 'i');
    EXPECT_EQ(uart_input_free(1), 2048);
    EXPECT_EQ(uart_receive(1), 0);
}

}  // namespace
