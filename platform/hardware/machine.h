#pragma once
// The emulated devices of the PC and their shared state: the interrupt controller and the four
// UARTs. Everything here is under the hardware lock, except the request hint.

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/hardware/com_ports.h"
#include "platform/hardware/pic_8259.h"
#include "platform/hardware/uart_8250.h"

// The UARTs sit at PORT_TABLE's addresses, in its order, on its interrupt lines.
struct Machine {
    Pic8259 pic;
    std::array<Uart8250, PORT_COUNT> uarts{
        Uart8250(PORT_TABLE[0].irq, &pic), Uart8250(PORT_TABLE[1].irq, &pic),
        Uart8250(PORT_TABLE[2].irq, &pic), Uart8250(PORT_TABLE[3].irq, &pic)};
    // Whether the 8259 was requesting after the last access outside a section, or as the last
    // section or interrupt routine ended: read without the lock as a processor enables
    // interrupts, so that most STIs cost no lock at all. A hint that says no is made sure of
    // under the lock wherever a request could otherwise wait.
    std::atomic<bool> request_hint{false};
    // The UARTs plugged in so far (their lines opened at their first touch), by device: what a
    // section's access reaches straight, with no look at the UART's own flag.
    std::array<Uart8250*, PORT_COUNT> plugged{};
    Machine();
};

namespace machine_detail {
// Made before main, so that finding it costs no check whether it is made yet: nothing asks for
// the machine while static objects are constructed.
extern Machine* const instance;
}  // namespace machine_detail

// Leaked on purpose: the device thread may run until the process is gone. Inline, since every
// register access asks for it.
inline Machine& machine() {
    return *machine_detail::instance;
}

// Tests: stops the device thread, forgets every line, and puts the devices and the vector table
// back in their power-on state.
void hardware_reset();
