#include "serial/port.h"

#include <optional>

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

bool use_fossil() {
    return state.driver == PortDriver::fossil;
}
std::uint16_t fossil_port() {
    return state.fossil_port.value_or(0);
}

}  // namespace

void port_use_fossil() {
    state.driver = PortDriver::fossil;
}
void port_use_internal() {
    state.driver = PortDriver::internal;
}

bool port_open(std::uint16_t port_number) {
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

void port_set_baud(std::uint16_t bits_per_second) {
    if (use_fossil()) {
        fossil_set_baud(fossil_port(), bits_per_second);
    } else {
        uart_set_line(state.port_number, bits_per_second, 8, 'N', 1);
    }
}

void port_send(std::uint8_t byte) {
    if (use_fossil()) {
        fossil_send(fossil_port(), byte);
    } else {
        uart_send(state.port_number, byte);
    }
}

std::uint8_t port_receive() {
    return use_fossil() ? fossil_receive(fossil_port()) : uart_receive(state.port_number);
}

bool port_char_waiting() {
    if (use_fossil()) return fossil_char_waiting(fossil_port());
    return state.ready && uart_input_free(state.port_number) < state.input_size;
}

bool port_carrier() {
    return use_fossil() ? fossil_carrier(fossil_port()) : uart_carrier(state.port_number);
}

void port_flush_output() {
    if (use_fossil()) {
        fossil_flush_output(fossil_port());
    } else {
        uart_drain(state.port_number);
    }
}

void port_purge_output() {
    if (use_fossil()) {
        fossil_purge_output(fossil_port());
    } else {
        uart_reset_buffers(state.port_number, 'O');
    }
}

void port_close() {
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
    uart_reset_tables();
}

void port_read_line_settings() {
    lines_init();
}

std::vector<StreamIdentity> port_caller_streams(std::uint16_t port_number) {
    return lines_caller_streams(port_number);
}

std::string port_line_setting(std::uint16_t port_number) {
    return line_setting_text(port_number);
}

std::string port_line_failure(std::uint16_t port_number) {
    return line_failure(port_number);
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
