#include "platform/hardware/io_bus.h"

#include <array>
#include <cstddef>
#include <mutex>

#include "platform/hardware/cpu.h"
#include "platform/hardware/lock_protocol.h"
#include "platform/hardware/machine.h"
#include "platform/hardware/uart_registers.h"
#include "platform/lines/device_thread.h"
#include "platform/lines/hardware_lock.h"
#include "platform/lines/lines.h"

namespace {

// Which device answers at each address the PC decodes, and which of its registers, found with
// one load instead of a search on every IN and OUT: a UART's index, the 8259, or nothing.
constexpr std::uint16_t DECODED_ADDRESSES = 0x400;
constexpr std::int8_t NO_DEVICE = -1;
constexpr std::int8_t PIC_DEVICE = PORT_COUNT;

struct Decoded {
    std::int8_t device = NO_DEVICE;
    std::uint8_t offset = 0;  // a UART's register
};

constexpr std::array<Decoded, DECODED_ADDRESSES> build_decoder() {
    std::array<Decoded, DECODED_ADDRESSES> decoder{};
    for (std::size_t i = 0; i < PORT_TABLE.size(); ++i) {
        for (std::uint16_t offset = 0; offset < uart_reg::COUNT; ++offset) {
            decoder[PORT_TABLE[i].base + offset] = {static_cast<std::int8_t>(i),
                                                    static_cast<std::uint8_t>(offset)};
        }
    }
    decoder[pic_reg::COMMAND] = {PIC_DEVICE, 0};
    decoder[pic_reg::MASK] = {PIC_DEVICE, 0};
    return decoder;
}
constexpr std::array<Decoded, DECODED_ADDRESSES> DECODER = build_decoder();

Decoded decode(std::uint16_t address) {
    return address < DECODED_ADDRESSES ? DECODER[address] : Decoded{};
}
bool is_uart(int device) {
    return device >= 0 && device < PIC_DEVICE;
}

// The first touch of a UART plugs its line in (a listen line waits for its caller here), outside
// the hardware lock.
void plug_in_slowly(Machine& m, int uart) {
    Uart8250& u = m.uarts[static_cast<std::size_t>(uart)];
    locks_put_down_hardware();
    Line* line = line_open_port(uart + 1);
    std::lock_guard lock(hardware_mutex());
    if (!u.attached()) u.attach(line);
    m.plugged[static_cast<std::size_t>(uart)] = &u;
}

void plug_in(Machine& m, int uart) {
    if (!m.uarts[static_cast<std::size_t>(uart)].attached()) plug_in_slowly(m, uart);
}

// After an access that may have changed the 8259: whether it requests now, also for the
// processor's look without the lock. Stored only when it changes, so that the line stays in
// this processor's cache.
bool note_requests(Machine& m) {
    const bool requesting = m.pic.requesting();
    if (m.request_hint.load(std::memory_order_relaxed) != requesting)
        m.request_hint.store(requesting, std::memory_order_relaxed);
    return requesting;
}

// The hardware lock for one access: with interrupts enabled just for it, with them disabled for
// the rest of the section.
class BusAccess {
  public:
    BusAccess() : for_section_(!interrupts_enabled()) {
        if (!for_section_) {
            // An access with interrupts enabled in a burst: the kept locks go back first, as it
            // takes the lock of its own and may have a request to serve.
            cpu_give_back_kept_locks();
            hardware_mutex().lock();
        } else {
            locks_take_hardware();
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

void io_bus_watch_receiver_room(std::uint16_t base, const std::atomic<std::uint16_t>* room) {
    for (std::size_t i = 0; i < PORT_TABLE.size(); ++i) {
        if (PORT_TABLE[i].base != base) continue;
        if (thread_locks.section_holds_hardware()) {
            machine().uarts[i].watch_receiver_room(room);
        } else {
            std::lock_guard lock(hardware_mutex());
            machine().uarts[i].watch_receiver_room(room);
        }
    }
}

namespace {

// Inside a section (interrupts disabled here, so no wake-up to give either) a plugged-in UART's
// register is one call: this is the path of every access of the driver's interrupt routine and
// of its queueing of a byte. The request hint is left as it is: the section's end sets it
// (cpu_serve_before_enabling, an interrupt routine's return), and nobody trusts a hint that
// says no without looking under the lock.
Uart8250* section_uart(int device) {
    if (!is_uart(device)) return nullptr;
    return thread_locks.section_uarts[device];
}

// The way of every access outside a section, and of a section's first: the lock, the first touch
// of a UART, a wake-up for the device thread. Kept out of line so that the section's way stays a
// short leaf.
[[gnu::noinline]] std::uint8_t bus_in_with_lock(std::uint16_t address, Decoded at) {
    const int device = at.device;
    Machine& m = machine();
    if (is_uart(device)) plug_in(m, device);
    std::uint8_t value = 0xFF;
    bool wake = false;
    {
        const BusAccess access;
        if (is_uart(device)) {
            value = m.uarts[static_cast<std::size_t>(device)].read(at.offset);
        } else if (device == PIC_DEVICE) {
            value = m.pic.read(address);
        }
        wake = note_requests(m);
    }
    // With interrupts disabled here, this processor takes the request when it enables them.
    if (wake && interrupts_enabled()) device_thread_kick();
    return value;
}

[[gnu::noinline]] void bus_out_with_lock(std::uint16_t address, Decoded at, std::uint8_t value) {
    const int device = at.device;
    Machine& m = machine();
    if (is_uart(device)) plug_in(m, device);
    bool wake = false;
    {
        const BusAccess access;
        if (is_uart(device)) {
            m.uarts[static_cast<std::size_t>(device)].write(at.offset, value);
        } else if (device == PIC_DEVICE) {
            m.pic.write(address, value);
        }
        wake = note_requests(m);
    }
    if (wake && interrupts_enabled()) device_thread_kick();
}

}  // namespace

std::uint8_t bus_in(std::uint16_t address) {
    const Decoded at = decode(address);
    if (Uart8250* u = section_uart(at.device)) return u->read(at.offset);
    return bus_in_with_lock(address, at);
}

void bus_out(std::uint16_t address, std::uint8_t value) {
    const Decoded at = decode(address);
    if (Uart8250* u = section_uart(at.device)) {
        u->write(at.offset, value);
        return;
    }
    if (at.device == PIC_DEVICE && thread_locks.section_holds_hardware()) {
        machine().pic.write(address, value);  // the interrupt routine's end of interrupt
        return;
    }
    bus_out_with_lock(address, at, value);
}
