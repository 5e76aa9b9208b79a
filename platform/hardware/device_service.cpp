#include "platform/hardware/device_service.h"

#include <mutex>
#include <optional>

#include "platform/hardware/lock_protocol.h"
#include "platform/hardware/machine.h"
#include "platform/hardware/uart_registers.h"
#include "platform/lines/hardware_lock.h"

namespace {

// One interrupt, with interrupts disabled on this thread and the hardware lock held: the
// acknowledge, then the installed routine, as one section. False when nothing was requesting.
// The request hint is left to the end of the section: nobody else can take a request meanwhile.
bool run_one_interrupt(Machine& m, InterruptHandler expected) {
    const std::optional<std::uint8_t> vector = m.pic.acknowledge();
    if (!vector) return false;
    Registers registers;
    if (InterruptHandler handler = get_vector(*vector)) {
        if (handler == expected) {
            expected(registers);
        } else {
            handler(registers);
        }
    } else {
        // Nobody hooked the line: as the BIOS does, mask it and end the interrupt.
        const int line = *vector - pic_reg::VECTOR_BASE;
        m.pic.write(pic_reg::MASK, static_cast<std::uint8_t>(m.pic.mask() | (1u << line)));
        m.pic.write(pic_reg::COMMAND, pic_reg::EOI);
    }
    return true;
}

// Every request the controller has, each routine's return leaving the next to be taken in the
// same section; then the hint says none, which holds until the section's end lets others raise.
bool run_requested_interrupts(Machine& m, InterruptHandler expected = nullptr) {
    bool served = false;
    // The acknowledge finds whether there is one: no second look at the 8259 per interrupt.
    while (run_one_interrupt(m, expected))
        served = true;
    m.request_hint.store(false, std::memory_order_relaxed);
    return served;
}

}  // namespace

// The processor's side of the 8259: take every request the controller has for it. The hint says
// whether to look; a hint that says no is made sure of under the lock, since a device on the
// other thread may have raised a request since. Each routine runs with the hardware lock held
// from the acknowledge to its end, as one section, and the next request one routine's return
// leaves is taken in the same section, as a processor takes it right after IRET: a byte the
// routine hands the UART raises the next transmit interrupt at once, and the ring empties
// without a trip through the locks per byte.
bool cpu_take_interrupts() {
    Machine& m = machine();
    if (!m.request_hint.load(std::memory_order_relaxed)) {
        std::lock_guard lock(hardware_mutex());
        const bool requesting = m.pic.requesting();
        m.request_hint.store(requesting, std::memory_order_relaxed);
        if (!requesting) return false;
    }
    locks_enter_routine();
    const bool served = run_requested_interrupts(m);
    locks_leave_routine();
    return served;
}

void cpu_serve_before_enabling(InterruptHandler expected) {
    Machine& m = machine();
    // Without the lock the hint may say no while a device on the other thread has just raised a
    // request; that thread then takes it itself in the same round.
    if (!thread_locks.section_holds_hardware()) {
        if (!m.request_hint.load(std::memory_order_relaxed)) return;
        locks_take_hardware();
    }
    run_requested_interrupts(m, expected);
}

bool cpu_interrupt_hinted() {
    return machine().request_hint.load(std::memory_order_relaxed);
}

void cpu_take_hinted_interrupts() {
    if (cpu_interrupt_hinted()) cpu_take_interrupts();
}

namespace {

bool serve_devices() {
    {
        std::lock_guard lock(hardware_mutex());
        for (Uart8250& uart : machine().uarts) {
            if (uart.attached()) uart.service();
        }
    }
    return cpu_take_interrupts();
}

// The way out, from whatever state: interrupts enabled (what is pending served, as after STI)
// and every lock given back.
void let_go() {
    locks_end_burst();
    if (!locks_interrupts_enabled()) {
        cpu_serve_before_enabling();
        if (locks_end_section()) cpu_take_hinted_interrupts();
    }
    if (locks_give_back_kept()) cpu_take_hinted_interrupts();
}

// Under the hardware lock.
bool interrupt_requested() {
    return machine().pic.requesting();
}

}  // namespace

const DeviceService& device_service() {
    static const DeviceService service{serve_devices, interrupt_requested, let_go};
    return service;
}

namespace {

// The devices take their turn in the device thread from program start, as the machine is there
// from before main.
const bool registered = (device_thread_set_service(&device_service()), true);

}  // namespace
