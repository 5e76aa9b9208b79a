#pragma once
// The emulated devices of the PC and their shared state: the interrupt controller and the four
// UARTs. Everything here is under the hardware lock.

#include <array>
#include <cstdint>

#include "platform/hardware/pic_8259.h"
#include "platform/hardware/uart_8250.h"

struct UartSlot {
    std::uint16_t base;
    int irq;
};
// The standard COM port addresses and IRQ lines of a PC.
constexpr std::array<UartSlot, 4> UART_SLOTS = {{{0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}}};

struct Machine {
    Pic8259 pic;
    std::array<Uart8250, 4> uarts{Uart8250(4, &pic), Uart8250(3, &pic), Uart8250(4, &pic),
                                  Uart8250(3, &pic)};
    Machine();
};

Machine& machine();

// Tests: stops the device thread, forgets every line, and puts the devices and the vector table
// back in their power-on state.
void hardware_reset();
