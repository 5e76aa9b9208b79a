#include "platform/hardware/device_service.h"

#include <mutex>
#include <optional>

#include "platform/hardware/cpu.h"
#include "platform/hardware/machine.h"
#include "platform/hardware/uart_registers.h"
#include "platform/lines/hardware_lock.h"

// The processor's side of the 8259: take every request the controller has for it.
bool cpu_take_interrupts() {
    bool served = false;
    for (;;) {
        {
            std::lock_guard lock(hardware_mutex());
            const bool requesting = machine().pic.requesting();
            machine().request_hint.store(requesting, std::memory_order_relaxed);
            if (!requesting) break;
        }
        cpu_enter_interrupt();
        std::optional<std::uint8_t> vector;
        {
            std::lock_guard lock(hardware_mutex());
            vector = machine().pic.acknowledge();
        }
        if (vector) {
            Registers registers;
            if (InterruptHandler handler = get_vector(*vector)) {
                handler(registers);
            } else {
                // Nobody hooked the line: as the BIOS does, mask it and end the interrupt.
                std::lock_guard lock(hardware_mutex());
                Pic8259& pic = machine().pic;
                const int line = *vector - pic_reg::VECTOR_BASE;
                pic.write(pic_reg::MASK, static_cast<std::uint8_t>(pic.mask() | (1u << line)));
                pic.write(pic_reg::COMMAND, pic_reg::EOI);
            }
            served = true;
        }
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
