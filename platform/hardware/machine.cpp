/*
 * Builds the machine, pairing UARTs 0 and 2, 1 and 3 on shared interrupt lines, and resets it.
 */
#include "platform/hardware/machine.h"

#include <mutex>

#include "platform/hardware/vectors.h"
#include "platform/lines/hardware_lock.h"
#include "platform/lines/lines.h"

Machine* const machine_detail::instance = new Machine;

Machine::Machine() {
    uarts[0].share_irq_with(&uarts[2]);
    uarts[2].share_irq_with(&uarts[0]);
    uarts[1].share_irq_with(&uarts[3]);
    uarts[3].share_irq_with(&uarts[1]);
    for (auto& uart : uarts)
        uart.reset();
}

void hardware_reset() {
    lines_reset();
    std::lock_guard lock(hardware_mutex());
    Machine& m = machine();
    // A UART's reset lowers its output without telling the 8259, so input levels are cleared here.
    m.pic.reset();
    for (auto& uart : m.uarts)
        uart.reset();
    // A stale entry would let a section reach a UART that has no line.
    m.plugged.fill(nullptr);
    m.request_hint = false;
    cpu_reset_vectors();
}
