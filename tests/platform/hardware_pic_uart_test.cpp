// The emulated 8259 and 8250 on their own: the register behaviour the driver relies on.

#include <gtest/gtest.h>

#include "platform/hardware/pic_8259.h"
#include "platform/hardware/uart_8250.h"
#include "platform/hardware/uart_registers.h"

namespace {

using namespace uart_bits;

TEST(HardwarePic, EdgeLatchMaskPriorityAndEndOfInterrupt) {
    Pic8259 pic;
    pic.set_input(4, true);
    EXPECT_FALSE(pic.requesting());  // masked as the BIOS leaves it
    pic.write(0x21, 0xE7);           // unmask IRQ 3 and 4
    EXPECT_TRUE(pic.requesting());
    pic.set_input(3, true);
    EXPECT_EQ(pic.acknowledge(), 0x0B);  // IRQ 3 before IRQ 4
    EXPECT_FALSE(pic.requesting());      // IRQ 4 waits while IRQ 3 is in service
    pic.write(0x20, 0x20);
    EXPECT_EQ(pic.acknowledge(), 0x0C);
    EXPECT_EQ(pic.in_service(), 0x10);
    // The line is still high: no new edge, no new request after the end of interrupt.
    pic.write(0x20, 0x20);
    EXPECT_FALSE(pic.requesting());
    pic.set_input(4, false);
    pic.set_input(4, true);
    EXPECT_TRUE(pic.requesting());
    EXPECT_EQ(pic.read(0x21), 0xE7);
}

class HardwareUart : public ::testing::Test {
  protected:
    void SetUp() override {
        pic.write(0x21, 0x00);
        uart.reset();
    }
    bool irq() {
        const bool r = pic.requesting();
        if (r) {
            pic.acknowledge();
            pic.write(0x20, 0x20);
        }
        return r;
    }
    Pic8259 pic;
    Uart8250 uart{4, &pic};
};

TEST_F(HardwareUart, EnablingTheTransmitInterruptWithAnEmptyHoldingRegisterRaisesIt) {
    EXPECT_EQ(uart.read(uart_reg::IIR), IIR_NO_INT);
    uart.write(uart_reg::MCR, MCR_OUT2);
    uart.write(uart_reg::IER, IER_THRI);
    EXPECT_EQ(uart.read(uart_reg::IIR), IIR_THRI);
    EXPECT_EQ(uart.read(uart_reg::IIR), IIR_NO_INT);  // reading IIR cleared it
    uart.write(uart_reg::IER, 0);
    uart.write(uart_reg::IER, IER_THRI);  // the re-arm: a fresh one
    EXPECT_TRUE(irq());
    EXPECT_EQ(uart.read(uart_reg::IIR), IIR_THRI);
}

TEST_F(HardwareUart, Out2GatesTheInterruptLine) {
    uart.write(uart_reg::IER, IER_THRI);
    EXPECT_FALSE(pic.requesting());
    EXPECT_EQ(uart.read(uart_reg::IIR), IIR_THRI);  // pending inside the UART all the same
    uart.write(uart_reg::IER, IER_THRI);
    uart.write(uart_reg::MCR, MCR_OUT2);
    EXPECT_TRUE(pic.requesting());
}

TEST_F(HardwareUart, DivisorLatchSharesTheFirstTwoRegisters) {
    uart.write(uart_reg::IER, 0x05);
    uart.write(uart_reg::LCR, LCR_DLAB | 0x03);
    uart.write(uart_reg::DLL, 0x30);
    uart.write(uart_reg::DLM, 0x00);
    EXPECT_EQ(uart.read(uart_reg::DLL), 0x30);
    uart.write(uart_reg::LCR, 0x03);
    EXPECT_EQ(uart.divisor(), 0x0030);
    EXPECT_EQ(uart.read(uart_reg::IER), 0x05);
    EXPECT_EQ(uart.read(uart_reg::LCR), 0x03);
}

TEST_F(HardwareUart, LoopbackPrioritiesAndClearOnRead) {
    uart.write(uart_reg::MCR, MCR_LOOP | MCR_DTR | MCR_RTS);
    EXPECT_EQ(uart.read(uart_reg::MSR) & 0xF0, MSR_CTS | MSR_DSR);
    uart.write(uart_reg::IER, IER_RDI | IER_RLSI | IER_THRI | IER_MSI);
    uart.write(uart_reg::THR, 'a');
    uart.write(uart_reg::THR, 'b');                 // 'a' not read yet: overrun, 'b' replaces it
    EXPECT_EQ(uart.read(uart_reg::IIR), IIR_RLSI);  // line status comes first
    EXPECT_EQ(uart.read(uart_reg::LSR) & (LSR_OE | LSR_DR), LSR_OE | LSR_DR);
    EXPECT_EQ(uart.read(uart_reg::IIR), IIR_RDI);
    EXPECT_EQ(uart.read(uart_reg::RBR), 'b');
    EXPECT_EQ(uart.read(uart_reg::IIR), IIR_THRI);
    uart.write(uart_reg::MCR, MCR_LOOP);  // DTR and RTS drop: DSR and CTS change
    EXPECT_EQ(uart.read(uart_reg::IIR), IIR_MSI);
    EXPECT_EQ(uart.read(uart_reg::MSR), MSR_DCTS | MSR_DDSR);
    EXPECT_EQ(uart.read(uart_reg::IIR), IIR_NO_INT);
}

}  // namespace
