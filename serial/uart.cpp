#include "serial/uart.h"

#include <atomic>
#include <cctype>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/hardware/cpu.h"
#include "platform/hardware/io_bus.h"
#include "platform/hardware/uart_registers.h"
#include "platform/lines/device_thread.h"
#include "platform/lines/lines.h"

using namespace uart_bits;

namespace {

struct UartPort {
    std::vector<std::uint8_t> in_buf;
    std::uint16_t in_size = 0;
    std::uint16_t in_head = 0;  // last byte stored by the interrupt routine
    std::uint16_t in_tail = 0;  // last byte taken by uart_receive
    std::vector<std::uint8_t> out_buf;
    std::uint16_t out_size = 0;
    std::uint16_t out_head = 0;  // last byte queued by uart_send
    std::uint16_t out_tail = 0;  // last byte handed to the UART
    // Read by the two waits with interrupts enabled, so it is atomic; changed only with
    // interrupts disabled or inside the interrupt routine, which the interrupt flag keeps apart,
    // so a plain load and store change it.
    std::atomic<std::uint8_t> status{uart_status::input_empty | uart_status::output_empty};
    // The input ring's free space, kept up to date wherever its indices or full flag change:
    // the key check before every byte of a screen file reads it as one value without
    // disabling interrupts.
    std::atomic<std::uint16_t> in_free{0};
};

std::array<UartPort, PORT_COUNT> ports;
// Bit n-1 for each open port n: changed with interrupts disabled, read by the interrupt routine.
std::uint8_t open_ports = 0;
std::uint8_t saved_ier = 0;
std::array<std::optional<InterruptHandler>, 5> saved_vector;  // IRQ lines 1 to 4

constexpr std::int64_t WAIT_SLICE_MS = 1000;

bool valid(std::uint16_t port) {
    return port >= 1 && port <= PORT_COUNT;
}
UartPort& port_of(std::uint16_t port) {
    return ports[port - 1u];
}
std::uint8_t port_bit(std::uint16_t port) {
    return static_cast<std::uint8_t>(1u << (port - 1u));
}
bool is_open(std::uint16_t port) {
    return (open_ports & port_bit(port)) != 0;
}
std::uint16_t reg(std::uint16_t port, std::uint16_t offset) {
    return static_cast<std::uint16_t>(PORT_TABLE[port - 1u].base + offset);
}

void set_flag(UartPort& p, std::uint8_t flag) {
    p.status.store(p.status.load(std::memory_order_relaxed) | flag, std::memory_order_relaxed);
}
void clear_flag(UartPort& p, std::uint8_t flag) {
    p.status.store(p.status.load(std::memory_order_relaxed) & static_cast<std::uint8_t>(~flag),
                   std::memory_order_relaxed);
}
bool has_flag(const UartPort& p, std::uint8_t flag) {
    return (p.status.load(std::memory_order_relaxed) & flag) != 0;
}

// With interrupts disabled, after the input ring changed.
void publish_input_free(UartPort& p) {
    std::uint16_t free_bytes = 0;
    if (!has_flag(p, uart_status::input_full)) {
        free_bytes = p.in_head >= p.in_tail
                         ? static_cast<std::uint16_t>(p.in_size - (p.in_head - p.in_tail))
                         : static_cast<std::uint16_t>(p.in_tail - p.in_head);
    }
    p.in_free.store(free_bytes, std::memory_order_relaxed);
}

// Reading these four clears whatever condition a UART still holds.
void clear_pending(std::uint16_t port) {
    bus_in(reg(port, uart_reg::MSR));
    bus_in(reg(port, uart_reg::LSR));
    bus_in(reg(port, uart_reg::RBR));
    bus_in(reg(port, uart_reg::IIR));
}

bool line_in_use_by_other(std::uint16_t port) {
    for (std::uint16_t other = 1; other <= PORT_COUNT; ++other) {
        if (other != port && is_open(other) &&
            PORT_TABLE[other - 1u].irq == PORT_TABLE[port - 1u].irq) {
            return true;
        }
    }
    return false;
}

// Without a division: taken twice for every byte sent.
std::uint16_t advance(std::uint16_t index, std::uint16_t size) {
    const auto next = static_cast<std::uint16_t>(index + 1u);
    return next == size ? std::uint16_t{0} : next;
}

std::uint16_t output_used(const UartPort& p) {
    if (has_flag(p, uart_status::output_full)) return p.out_size;
    return static_cast<std::uint16_t>((p.out_head + p.out_size - p.out_tail) % p.out_size);
}

// Lowering and raising IER bit 1 makes an 8250 raise a fresh transmit interrupt when the holding
// register is empty, should the edge of an earlier one have been lost.
void rearm_transmitter(std::uint16_t port) {
    const std::uint8_t ier = bus_in(reg(port, uart_reg::IER));
    bus_out(reg(port, uart_reg::IER), static_cast<std::uint8_t>(ier & ~IER_THRI));
    bus_out(reg(port, uart_reg::IER), ier);
}

void modem_status_step(std::uint16_t port, UartPort& p) {
    bus_in(reg(port, uart_reg::MSR));
    const std::uint8_t ier = bus_in(reg(port, uart_reg::IER));
    const bool more = !has_flag(p, uart_status::output_empty);
    bus_out(reg(port, uart_reg::IER),
            static_cast<std::uint8_t>(more ? (ier | IER_THRI) : (ier & ~IER_THRI)));
}

// Every condition but the transmitter's, out of the way of the byte sent.
[[gnu::noinline]] void serve_other(std::uint16_t port, UartPort& p, std::uint8_t id) {
    switch (id) {
        case IIR_RDI: {
            const std::uint8_t byte = bus_in(reg(port, uart_reg::RBR));
            if (has_flag(p, uart_status::input_full)) {
                set_flag(p, uart_status::input_overrun);
            } else {
                clear_flag(p, uart_status::input_empty);
                p.in_head = advance(p.in_head, p.in_size);
                p.in_buf[p.in_head] = byte;
                if (p.in_head == p.in_tail) set_flag(p, uart_status::input_full);
                publish_input_free(p);
            }
            rearm_transmitter(port);
            break;
        }
        case IIR_MSI:
            modem_status_step(port, p);
            break;
        case IIR_RLSI:
            bus_in(reg(port, uart_reg::LSR));
            rearm_transmitter(port);
            break;
        default:
            break;
    }
}

// Inlined with the port as a constant (see serve_if_pending).
[[gnu::always_inline]] inline void serve(std::uint16_t port, UartPort& p, std::uint8_t id) {
    if (id != IIR_THRI) [[unlikely]] {
        serve_other(port, p, id);
        return;
    }
    if (!has_flag(p, uart_status::output_empty)) {
        p.out_tail = advance(p.out_tail, p.out_size);
        bus_out(reg(port, uart_reg::THR), p.out_buf[p.out_tail]);
        if (p.out_tail == p.out_head) set_flag(p, uart_status::output_empty);
    }
    clear_flag(p, uart_status::output_full);
    modem_status_step(port, p);
}

}  // namespace

void uart_reset_tables() {
    for (UartPort& p : ports) {
        p.in_buf.clear();
        p.in_buf.shrink_to_fit();
        p.out_buf.clear();
        p.out_buf.shrink_to_fit();
        p.in_size = p.out_size = 0;
        p.in_head = p.in_tail = p.out_head = p.out_tail = 0;
        p.status = uart_status::input_empty | uart_status::output_empty;
        p.in_free = 0;
    }
    open_ports = 0;
    saved_vector.fill(std::nullopt);
}

bool uart_open(std::uint16_t port, std::uint16_t in_size, std::uint16_t out_size) {
    // An empty ring could hold nothing and would break its index arithmetic.
    if (!valid(port) || is_open(port) || in_size == 0 || out_size == 0) return false;
    UartPort& p = port_of(port);
    const PortTableEntry& entry = PORT_TABLE[port - 1u];
    disable_interrupts();
    saved_ier = bus_in(reg(port, uart_reg::IER));
    bus_out(reg(port, uart_reg::IER), IER_RDI | IER_RLSI | IER_MSI);
    clear_pending(port);
    if (!line_in_use_by_other(port)) {
        saved_vector[entry.irq] = get_vector(entry.vector);
        set_vector(entry.vector, uart_interrupt);
        const std::uint8_t mask = bus_in(pic_reg::MASK);
        bus_out(pic_reg::MASK, static_cast<std::uint8_t>(mask & ~(1u << entry.irq)));
        bus_in(pic_reg::MASK);
    }
    p.in_size = in_size;
    p.out_size = out_size;
    p.in_buf.assign(in_size, 0);
    p.out_buf.assign(out_size, 0);
    p.in_head = p.in_tail = p.out_head = p.out_tail = 0;
    p.status = uart_status::input_empty | uart_status::output_empty;
    publish_input_free(p);
    open_ports |= port_bit(port);
    io_bus_watch_receiver_room(entry.base, &p.in_free);
    enable_interrupts();
    return true;
}

void uart_set_line(std::uint16_t port, std::int32_t speed, std::uint8_t data_bits, char parity,
                   std::uint8_t stop_bits) {
    if (!valid(port) || !is_open(port)) return;
    disable_interrupts();
    const std::int32_t clamped = speed < 50 ? 50 : (speed > 115200 ? 115200 : speed);
    const auto divisor = static_cast<std::uint16_t>(std::lround(2304.0 / (clamped / 50.0)));

    std::uint8_t line = 0;
    switch (std::toupper(static_cast<unsigned char>(parity))) {
        case 'O':
            line = LCR_PARITY_ODD;
            break;
        case 'E':
            line = LCR_PARITY_EVEN;
            break;
        case 'M':
            line = LCR_PARITY_MARK;
            break;
        case 'S':
            line = LCR_PARITY_SPACE;
            break;
        default:
            line = 0;
            break;
    }
    if (stop_bits == 2) line |= LCR_STOP2;
    line |= (data_bits >= 5 && data_bits <= 8) ? static_cast<std::uint8_t>(data_bits - 5)
                                               : LCR_WLEN_MASK;

    bus_in(reg(port, uart_reg::LSR));
    bus_in(reg(port, uart_reg::RBR));
    bus_out(reg(port, uart_reg::LCR), line);
    bus_out(reg(port, uart_reg::LCR),
            static_cast<std::uint8_t>(bus_in(reg(port, uart_reg::LCR)) | LCR_DLAB));
    bus_out(reg(port, uart_reg::DLL), static_cast<std::uint8_t>(divisor & 0xFF));
    bus_out(reg(port, uart_reg::DLM), static_cast<std::uint8_t>(divisor >> 8));
    bus_out(reg(port, uart_reg::LCR),
            static_cast<std::uint8_t>(bus_in(reg(port, uart_reg::LCR)) & ~LCR_DLAB));
    clear_pending(port);
    bus_out(reg(port, uart_reg::MCR), MCR_DTR | MCR_RTS | MCR_OUT2);
    uart_reset_buffers(port, 'B');
    enable_interrupts();
}

void uart_reset_buffers(std::uint16_t port, char which) {
    if (!valid(port) || !is_open(port)) return;
    UartPort& p = port_of(port);
    const int letter = std::toupper(static_cast<unsigned char>(which));
    disable_interrupts();
    if (letter == 'I' || letter == 'B') {
        p.in_head = p.in_tail = 0;
        clear_flag(p, uart_status::input_full | uart_status::input_overrun);
        set_flag(p, uart_status::input_empty);
        publish_input_free(p);
        clear_pending(port);
    }
    if (letter == 'O' || letter == 'B') {
        p.out_head = p.out_tail = 0;
        clear_flag(p, uart_status::output_full);
        set_flag(p, uart_status::output_empty);
        bus_in(reg(port, uart_reg::IIR));
        bus_in(reg(port, uart_reg::MSR));
        bus_in(reg(port, uart_reg::LSR));
    }
    enable_interrupts();
}

namespace {

// While the output ring is full: false when no room came within the stall limit.
[[gnu::noinline]] bool wait_for_room(const UartPort& p) {
    const std::int64_t started = clock_now_ms();
    while (has_flag(p, uart_status::output_full)) {
        if (clock_now_ms() - started >= STALL_LIMIT_MS) return false;  // the byte is dropped
        cpu_halt(WAIT_SLICE_MS);
    }
    return true;
}

// uart_send for one port, inlined with the port as a constant (see serve_if_pending).
[[gnu::always_inline]] inline void send_on(std::uint16_t port, std::uint8_t byte) {
    UartPort& p = port_of(port);
    if (!is_open(port)) return;
    if (has_flag(p, uart_status::output_full) && !wait_for_room(p)) return;
    disable_interrupts();
    p.out_head = advance(p.out_head, p.out_size);
    p.out_buf[p.out_head] = byte;
    if (p.out_head == p.out_tail) set_flag(p, uart_status::output_full);
    clear_flag(p, uart_status::output_empty);
    bus_out(reg(port, uart_reg::IER),
            static_cast<std::uint8_t>(bus_in(reg(port, uart_reg::IER)) | IER_THRI));
    enable_interrupts_for(uart_interrupt);
}

}  // namespace

[[gnu::flatten]] void uart_send(std::uint16_t port, std::uint8_t byte) {
    static_assert(PORT_COUNT == 4);
    switch (port) {
        case 1:
            return send_on(1, byte);
        case 2:
            return send_on(2, byte);
        case 3:
            return send_on(3, byte);
        case 4:
            return send_on(4, byte);
        default:
            return;
    }
}

namespace {

// The run's bytes one at a time, each exactly as uart_send takes it: one call and one choice of
// port for the run instead of for every byte.
template <std::uint16_t Port>
[[gnu::flatten]] void send_run_on(const std::uint8_t* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        send_on(Port, bytes[i]);
}

}  // namespace

void uart_send_run(std::uint16_t port, const std::uint8_t* bytes, std::size_t size) {
    static_assert(PORT_COUNT == 4);
    switch (port) {
        case 1:
            return send_run_on<1>(bytes, size);
        case 2:
            return send_run_on<2>(bytes, size);
        case 3:
            return send_run_on<3>(bytes, size);
        case 4:
            return send_run_on<4>(bytes, size);
        default:
            return;
    }
}

std::uint8_t uart_receive(std::uint16_t port) {
    if (!valid(port) || !is_open(port)) return 0;
    UartPort& p = port_of(port);
    disable_interrupts();
    std::uint8_t byte = 0;
    // A full ring has held the line's next byte back: the device thread brings it now.
    const bool was_full = has_flag(p, uart_status::input_full);
    if (!has_flag(p, uart_status::input_empty)) {
        p.in_tail = advance(p.in_tail, p.in_size);
        byte = p.in_buf[p.in_tail];
        clear_flag(p, uart_status::input_full | uart_status::input_overrun);
        if (p.in_tail == p.in_head) set_flag(p, uart_status::input_empty);
        publish_input_free(p);
    }
    enable_interrupts();
    if (was_full) device_thread_kick();
    return byte;
}

std::uint16_t uart_input_free(std::uint16_t port) {
    if (!valid(port) || !is_open(port)) return 0;
    return port_of(port).in_free.load(std::memory_order_relaxed);
}

bool uart_carrier(std::uint16_t port) {
    if (!valid(port)) return false;
    return (bus_in(reg(port, uart_reg::MSR)) & MSR_DCD) != 0;
}

void uart_drain(std::uint16_t port) {
    if (!valid(port) || !is_open(port)) return;
    UartPort& p = port_of(port);
    std::int64_t last_progress = clock_now_ms();
    std::uint16_t last_used = 0xFFFF;
    for (;;) {
        if (has_flag(p, uart_status::output_empty) &&
            !(bus_in(reg(port, uart_reg::IER)) & IER_THRI)) {
            return;
        }
        disable_interrupts();
        const std::uint16_t used = output_used(p);
        enable_interrupts();
        if (used < last_used) {
            last_used = used;
            last_progress = clock_now_ms();
        } else if (clock_now_ms() - last_progress >= STALL_LIMIT_MS) {
            return;
        }
        cpu_halt(WAIT_SLICE_MS);
    }
}

void uart_close(std::uint16_t port) {
    if (!valid(port) || !is_open(port)) return;
    UartPort& p = port_of(port);
    const PortTableEntry& entry = PORT_TABLE[port - 1u];
    disable_interrupts();
    bus_out(reg(port, uart_reg::IER), saved_ier);
    open_ports = static_cast<std::uint8_t>(open_ports & ~port_bit(port));
    if (!line_in_use_by_other(port)) {
        set_vector(entry.vector, saved_vector[entry.irq].value_or(nullptr));
    }
    clear_pending(port);
    io_bus_watch_receiver_room(entry.base, nullptr);
    p.in_buf.clear();
    p.in_buf.shrink_to_fit();
    p.out_buf.clear();
    p.out_buf.shrink_to_fit();
    enable_interrupts();
}

void uart_close_all() {
    for (std::uint16_t port = 1; port <= PORT_COUNT; ++port) {
        if (is_open(port)) uart_close(port);
    }
}

namespace {

// One port's turn in the routine's scan: whether it had something to serve. Inlined with the
// port as a constant, so that each register's address is known where it is used; `known_open`
// when the caller has seen the port open.
[[gnu::always_inline]] inline bool serve_if_pending(std::uint16_t port, bool known_open = false) {
    UartPort& p = port_of(port);
    if (!known_open && !is_open(port)) return false;
    const std::uint8_t iir = bus_in(reg(port, uart_reg::IIR));
    if (iir & IIR_NO_INT) return false;
    // Only the 8250's identification bits: a 16550 left with its FIFOs on adds bits 6 and 7,
    // and its character time-out (0x0C) is received data too.
    serve(port, p, iir & IIR_ID);
    return true;
}

}  // namespace

[[gnu::flatten]] void uart_interrupt(Registers&) {
    static_assert(PORT_COUNT == 4);
    // After each port served the scan starts again at port 1. A closed port is never looked at,
    // so with COM1 alone open (a door's usual case) the scan is its IIR until that says none.
    if (open_ports == 0b0001) {
        while (serve_if_pending(1, true)) {
        }
    } else {
        while (serve_if_pending(1) || serve_if_pending(2) || serve_if_pending(3) ||
               serve_if_pending(4)) {
        }
    }
    bus_out(pic_reg::COMMAND, pic_reg::EOI);
}

std::uint8_t uart_status_flags(std::uint16_t port) {
    return valid(port) ? port_of(port).status.load(std::memory_order_relaxed) : 0;
}
