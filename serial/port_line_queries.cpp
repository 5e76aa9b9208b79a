// What the door asks about the line behind a port. It is the platform's answer alone, so the
// door's tests link this file beside their recording caller and see what the program sees.
#include "platform/lines/lines.h"
#include "serial/port.h"

void port_read_line_settings() {
    lines_init();
}

std::vector<StreamIdentity> port_caller_streams(std::uint16_t port_number) {
    return lines_caller_streams(port_number);
}

std::string port_line_setting(std::uint16_t port_number) {
    return line_setting_text(port_number);
}

std::optional<TerminalProfile> port_detected_profile(std::uint16_t port_number) {
    return line_detected_profile(port_number);
}

std::string port_line_failure(std::uint16_t port_number) {
    return line_failure(port_number);
}
