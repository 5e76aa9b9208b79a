/*
 * Answers the port calls without hardware, through one shared record, fake_port. Set-up calls are
 * noted in order in calls and outgoing bytes gather in sent, while a test fills incoming, carrier
 * and room to steer the replies. fake_port_reset must run between tests, or the record carries
 * over.
 */
#include "tests/support/fake_port.h"

#include <algorithm>

#include "platform/lines/lines.h"
#include "serial/port.h"

FakePort fake_port;

void fake_port_reset() {
    fake_port = FakePort{};
}

void port_use_fossil() {
    fake_port.calls.push_back("fossil");
}
void port_use_internal() {
    fake_port.calls.push_back("internal");
}
bool port_open(std::uint16_t port_number) {
    fake_port.calls.push_back("open " + std::to_string(port_number));
    // Closing does not undo this; only port_reset_defaults or a full reset does.
    fake_port.ready = true;
    return true;
}
void port_set_baud(std::uint32_t bits_per_second) {
    fake_port.calls.push_back("baud " + std::to_string(bits_per_second));
}
void port_send(std::uint8_t byte) {
    fake_port.sent += static_cast<char>(byte);
}
void port_send_run(const std::uint8_t* bytes, std::size_t size) {
    fake_port.sent.append(reinterpret_cast<const char*>(bytes), size);
}
std::size_t port_send_some(const std::uint8_t* bytes, std::size_t size) {
    // room is not used up: with room 4, ten bytes go in three calls as 4, 4 and 2.
    const std::size_t taken = std::min(size, fake_port.room);
    port_send_run(bytes, taken);
    return taken;
}
std::uint8_t port_receive() {
    // A received zero byte looks the same, so callers ask port_char_waiting first.
    if (fake_port.incoming.empty()) return 0;
    const auto byte = static_cast<std::uint8_t>(fake_port.incoming.front());
    fake_port.incoming.erase(0, 1);
    return byte;
}
bool port_char_waiting() {
    // The hook runs before the check, so bytes it adds to incoming count in this same poll.
    if (fake_port.on_poll) fake_port.on_poll();
    return !fake_port.incoming.empty();
}
bool port_carrier() {
    return fake_port.carrier;
}
void port_flush_output() {
    ++fake_port.flush_count;
}
void port_purge_output() {
    ++fake_port.purge_count;
    fake_port.calls.push_back("purge");
}
void port_close() {
    fake_port.calls.push_back("close");
}
bool port_ready() {
    return fake_port.ready;
}
void port_reset_defaults() {
    fake_port.ready = false;
}
// The real rule of the handle, so that the door's tests see what a sysop would.
std::string port_take_socket(std::uint16_t port_number, std::int32_t handle) {
    fake_port.calls.push_back("socket " + std::to_string(port_number) + " " +
                              std::to_string(handle));
    return line_take_socket(port_number, handle);
}

void port_set_terminal_default(std::optional<TerminalProfile> profile) {
    fake_port.terminal_default = profile;
}
TerminalProfile port_terminal_profile(std::uint16_t) {
    return fake_port.terminal_default.value_or(TerminalProfile::cp437);
}
