#include "platform/hardware/io_bus.h"

#include <mutex>

#include "platform/hardware/cpu.h"
#include "platform/hardware/machine.h"
#include "platform/hardware/uart_registers.h"
#include "platform/lines/device_thread.h"
#include "platform/lines/hardware_lock.h"
#include "platform/lines/lines.h"

namespace {

// The UART decoding `address`, or -1.
int uart_at(std::uint16_t address, std::uint16_t& offset) {
    for (std::size_t i = 0; i < PORT_TABLE.size(); ++i) {
        const std::uint16_t base = PORT_TABLE[i].base;
        if (address >= base && address < base + uart_reg::COUNT) {
            offset = static_cast<std::uint16_t>(address - base);
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool is_pic(std::uint16_t address) {
    return address == pic_reg::COMMAND || address == pic_reg::MASK;
}

// Whether this thread holds the hardware lock for the rest of its section.
thread_local bool section_holds_lock = false;

// The first touch of a UART plugs its line in (a listen line waits for its caller here), outside
// the hardware lock.
void plug_in(Machine& m, int uart) {
    Uart8250& u = m.uarts[static_cast<std::size_t>(uart)];
    if (u.attached()) return;
    io_bus_end_section();
    Line* line = line_open_port(uart + 1);
    std::lock_guard lock(hardware_mutex());
    if (!u.attached()) u.attach(line);
}

// The hardware lock for one access: with interrupts enabled just for it, with them disabled for
// the rest of the section.
class BusAccess {
  public:
    BusAccess() : for_section_(!interrupts_enabled()) {
        if (!for_section_) {
            hardware_mutex().lock();
        } else if (!section_holds_lock) {
            hardware_mutex().lock();
            section_holds_lock = true;
        }
    }
    ~BusAccess() {
        if (!for_section_) hardware_mutex().unlock();
    }
    BusAccess(const BusAccess&) = delete;
    BusAccess& operator=(const BusAccess&) = delete;

  private:
    bool for_section_;
};

}  // namespace

void io_bus_begin_section() {
    if (section_holds_lock) return;
    hardware_mutex().lock();
    section_holds_lock = true;
}

void io_bus_end_section() {
    if (!section_holds_lock) return;
    section_holds_lock = false;
    hardware_mutex().unlock();
}

std::uint8_t port_in(std::uint16_t address) {
    std::uint16_t offset = 0;
    const int uart = uart_at(address, offset);
    Machine& m = machine();
    if (uart >= 0) plug_in(m, uart);
    std::uint8_t value = 0xFF;
    bool wake = false;
    {
        const BusAccess access;
        if (uart >= 0) {
            value = m.uarts[static_cast<std::size_t>(uart)].read(offset);
        } else if (is_pic(address)) {
            value = m.pic.read(address);
        }
        wake = m.pic.requesting();
        m.request_hint.store(wake, std::memory_order_relaxed);
    }
    // With interrupts disabled here, this processor takes the request when it enables them.
    if (wake && interrupts_enabled()) device_thread_kick();
    return value;
}

void port_out(std::uint16_t address, std::uint8_t value) {
    std::uint16_t offset = 0;
    const int uart = uart_at(address, offset);
    Machine& m = machine();
    if (uart >= 0) plug_in(m, uart);
    bool wake = false;
    {
        const BusAccess access;
        if (uart >= 0) {
            m.uarts[static_cast<std::size_t>(uart)].write(offset, value);
        } else if (is_pic(address)) {
            m.pic.write(address, value);
        }
        wake = m.pic.requesting();
        m.request_hint.store(wake, std::memory_order_relaxed);
    }
    if (wake && interrupts_enabled()) device_thread_kick();
}
