#include "serial/port.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/events.h"
#include "platform/hardware/cpu.h"
#include "platform/lines/lines.h"
#include "serial/fossil.h"
#include "serial/uart.h"

namespace {

struct PortState {
    PortDriver driver = PortDriver::internal;
    std::uint16_t port_number = 1;
    bool ready = false;
    std::uint16_t input_size = 2048;
    std::uint16_t output_size = 256;
    std::optional<std::uint16_t> fossil_port;  // set by the first port_open
};

PortState state;

// The bytes of port_send not yet handed to the driver. The door sends a byte at a time; the
// driver takes them as one run whenever the program is about to wait (a key, a pause, a full
// ring), asks anything of the port but whether a key is there, or has gathered a line's buffer
// full. The caller receives the same bytes in the same order, only in fewer pieces.
struct PendingOutput {
    std::array<std::uint8_t, 4096> bytes{};
    std::size_t size = 0;
    bool handing_over = false;  // a driver waiting for room may reach the wait hook again
    std::thread::id owner;      // the program's thread, which opened the port
};

PendingOutput pending;

bool use_fossil() {
    return state.driver == PortDriver::fossil;
}
std::uint16_t fossil_port() {
    return state.fossil_port.value_or(0);
}

// The block write's count is a 16-bit register.
constexpr std::size_t BLOCK_LIMIT = 0xFFFF;

// As many of the bytes as the FOSSIL takes now, without waiting for room.
std::size_t fossil_take_some(const std::uint8_t* bytes, std::size_t size) {
    std::size_t taken = 0;
    while (taken < size) {
        const auto asked = static_cast<std::uint16_t>(std::min(size - taken, BLOCK_LIMIT));
        const std::uint16_t took = fossil_send_block(fossil_port(), bytes + taken, asked);
        taken += took;
        if (took < asked) break;
    }
    return taken;
}

void drop_pending_front(std::size_t count) {
    if (count == 0) return;
    std::memmove(pending.bytes.data(), pending.bytes.data() + count, pending.size - count);
    pending.size -= count;
}

void gather(const std::uint8_t* bytes, std::size_t size) {
    std::memcpy(pending.bytes.data() + pending.size, bytes, size);
    pending.size += size;
}

void hand_over_to_fossil(const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        std::size_t taken = fossil_take_some(bytes, size);
        if (taken == 0) {
            // No room now: function 01h waits for it, as port_send always has.
            fossil_send(fossil_port(), bytes[0]);
            taken = 1;
        }
        bytes += taken;
        size -= taken;
    }
}

void hand_over_pending() {
    if (pending.handing_over || pending.size == 0) return;
    pending.handing_over = true;
    if (use_fossil()) {
        hand_over_to_fossil(pending.bytes.data(), pending.size);
    } else {
        // The driver still takes them a byte at a time, each through its ring and interrupt,
        // in one burst that keeps the locks from one byte to the next; the line writes them as
        // one run.
        line_hold_output(state.port_number);
        cpu_begin_burst();
        uart_send_run(state.port_number, pending.bytes.data(), pending.size);
        cpu_end_burst();
        line_release_output(state.port_number);
    }
    pending.size = 0;
    pending.handing_over = false;
}

// The wait hook: only the program's own waits hand its bytes over (a caller's thread in a test
// may sleep on the same clock).
void hand_over_before_wait() {
    if (std::this_thread::get_id() == pending.owner) hand_over_pending();
}

}  // namespace

void port_use_fossil() {
    state.driver = PortDriver::fossil;
}
void port_use_internal() {
    state.driver = PortDriver::internal;
}

bool port_open(std::uint16_t port_number) {
    hand_over_pending();
    // Whatever the program writes shows before it sleeps.
    pending.owner = std::this_thread::get_id();
    event_add_wait_hook(hand_over_before_wait);
    state.port_number = port_number;
    if (use_fossil()) {
        // Also when it is the same port, closed already: the driver is told to let go first.
        if (state.fossil_port) fossil_deinit(*state.fossil_port);
        state.fossil_port = static_cast<std::uint16_t>(port_number - 1u);
        state.ready = fossil_init(*state.fossil_port);
    } else {
        uart_close_all();
        state.ready = uart_open(port_number, state.input_size, state.output_size);
    }
    return state.ready;
}

void port_set_baud(std::uint32_t bits_per_second) {
    hand_over_pending();
    if (use_fossil()) {
        // The FOSSIL's speed table ends at 19200: a rate above 16 bits takes the code of any other
        // rate, as 65535 does, and never the code of the rate its low bits happen to spell.
        fossil_set_baud(fossil_port(), static_cast<std::uint16_t>(
                                           std::min<std::uint32_t>(bits_per_second, 0xFFFF)));
    } else {
        // The driver clamps to its fastest rate; a value past the signed range is faster still.
        constexpr std::uint32_t SIGNED_MAX = 0x7FFFFFFF;
        uart_set_line(state.port_number,
                      static_cast<std::int32_t>(std::min(bits_per_second, SIGNED_MAX)), 8, 'N', 1);
    }
    // The drivers speak the speeds of their day; the line behind the port is set from the drop
    // file's rate whole (115200 and more), as a modem of today is.
    if (state.ready && bits_per_second != 0) line_set_speed(state.port_number, bits_per_second);
}

void port_send(std::uint8_t byte) {
    if (pending.size == pending.bytes.size()) hand_over_pending();
    // While a driver waits for room the byte cannot join the run being handed over.
    if (pending.handing_over) {
        if (use_fossil()) {
            fossil_send(fossil_port(), byte);
        } else {
            uart_send(state.port_number, byte);
        }
        return;
    }
    pending.bytes[pending.size++] = byte;
}

void port_send_run(const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        if (pending.handing_over) {
            // Not in the middle of the run being handed over: straight to the driver.
            for (std::size_t i = 0; i < size; ++i)
                port_send(bytes[i]);
            return;
        }
        if (pending.size == pending.bytes.size()) hand_over_pending();
        const std::size_t part = std::min(size, pending.bytes.size() - pending.size);
        gather(bytes, part);
        bytes += part;
        size -= part;
    }
}

std::size_t port_send_some(const std::uint8_t* bytes, std::size_t size) {
    if (pending.handing_over) return 0;
    std::size_t taken = 0;
    if (use_fossil() && pending.size + size > pending.bytes.size()) {
        // Room without waiting: what was gathered goes first, then a big run goes straight to
        // the driver rather than through the buffer.
        drop_pending_front(fossil_take_some(pending.bytes.data(), pending.size));
        if (pending.size == 0 && size >= pending.bytes.size())
            taken = fossil_take_some(bytes, size);
    }
    const std::size_t part = std::min(size - taken, pending.bytes.size() - pending.size);
    gather(bytes + taken, part);
    return taken + part;
}

std::uint8_t port_receive() {
    return use_fossil() ? fossil_receive(fossil_port()) : uart_receive(state.port_number);
}

bool port_char_waiting() {
    if (use_fossil()) return fossil_char_waiting(fossil_port());
    return state.ready && uart_input_free(state.port_number) < state.input_size;
}

bool port_carrier() {
    hand_over_pending();
    return use_fossil() ? fossil_carrier(fossil_port()) : uart_carrier(state.port_number);
}

void port_flush_output() {
    hand_over_pending();
    if (use_fossil()) {
        fossil_flush_output(fossil_port());
    } else {
        uart_drain(state.port_number);
    }
}

void port_purge_output() {
    if (!pending.handing_over) pending.size = 0;  // queued output too, thrown away
    if (use_fossil()) {
        fossil_purge_output(fossil_port());
    } else {
        uart_reset_buffers(state.port_number, 'O');
    }
}

void port_close() {
    hand_over_pending();
    if (use_fossil()) {
        if (state.fossil_port) fossil_deinit(*state.fossil_port);
    } else {
        uart_close_all();
    }
}

bool port_ready() {
    return state.ready;
}

void port_reset_defaults() {
    state = PortState{};
    pending.size = 0;
    uart_reset_tables();
}

std::string port_take_socket(std::uint16_t port_number, std::int32_t handle) {
    return line_take_socket(port_number, handle);
}

void port_set_terminal_default(std::optional<TerminalProfile> profile) {
    lines_set_default_profile(profile);
}

TerminalProfile port_terminal_profile(std::uint16_t port_number) {
    return line_profile(port_number);
}
