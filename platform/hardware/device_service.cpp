#include "platform/hardware/device_service.h"

#include <mutex>
#include <optional>

#include "platform/hardware/cpu.h"
#include "platform/hardware/io_bus.h"
#include "platform/hardware/machine.h"
#include "platform/hardware/uart_registers.h"
#include "platform/lines/hardware_lock.h"

// The processor's side of the 8259: take every request the controller has for it. The hint says
// whether to look; a hint that says no is made sure of under the lock the first time round, since
// a device on the other thread may have raised a request since. Each routine runs with the
// hardware lock held from the acknowledge to its end, as one section.
bool cpu_take_interrupts() {
    Machine& m = machine();
    bool served = false;
    for (bool first = true;; first = false) {
        if (!m.request_hint.load(std::memory_order_relaxed)) {
            if (!first) break;  // the routine's own last access set it
            std::lock_guard lock(hardware_mutex());
            const bool requesting = m.pic.requesting();
            m.request_hint.store(requesting, std::memory_order_relaxed);
            if (!requesting) break;
        }
        cpu_enter_interrupt();
        io_bus_begin_section();
        const std::optional<std::uint8_t> vector = m.pic.acknowledge();
        m.request_hint.store(m.pic.requesting(), std::memory_order_relaxed);
        if (!vector) {
            cpu_leave_interrupt();  // the other thread took it
            break;
        }
        Registers registers;
        if (InterruptHandler handler = get_vector(*vector)) {
            handler(registers);
        } else {
            // Nobody hooked the line: as the BIOS does, mask it and end the interrupt.
            const int line = *vector - pic_reg::VECTOR_BASE;
            m.pic.write(pic_reg::MASK, static_cast<std::uint8_t>(m.pic.mask() | (1u << line)));
            m.pic.write(pic_reg::COMMAND, pic_reg::EOI);
            m.request_hint.store(m.pic.requesting(), std::memory_order_relaxed);
        }
        served = true;
        cpu_leave_interrupt();
    }
    return served;
}

bool cpu_interrupt_hinted() {
    return machine().request_hint.load(std::memory_order_relaxed);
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

// Under the hardware lock.
bool interrupt_requested() {
    return machine().pic.requesting();
}

}  // namespace

const DeviceService& device_service() {
    static const DeviceService service{serve_devices, interrupt_requested, enable_interrupts};
    return service;
}
