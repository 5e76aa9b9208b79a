// DOOR32.SYS, the drop file of today's hosts: eleven lines, the caller's line given as a comm
// type and a handle (a socket the BBS hands over for a telnet call).

#include <limits>

#include "door/door_info.h"
#include "door/door_log.h"
#include "door/drop_files.h"
#include "door/drop_lines.h"
#include "door/exit_codes.h"
#include "door/number_rule.h"
#include "door/setup_error.h"
#include "platform/console/screen.h"
#include "platform/dos/dos_files.h"
#include "platform/pc_text.h"
#include "platform/stream_identity.h"
#include "serial/port.h"

namespace {

constexpr const char* FILE_NAME = "DOOR32.SYS";

// The lines, numbered from 1.
enum Door32LineNumber : int {
    COMM_TYPE = 1,
    HANDLE = 2,
    SPEED = 3,
    REAL_NAME = 6,
    ALIAS = 7,
    SECURITY_LEVEL = 8,
    MINUTES_LEFT = 9,
    EMULATION = 10,
    NODE = 11,
    LINE_COUNT = 11,
};

// Line 10: 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 the most the terminal has; every terminal of 1
// to 4 shows ANSI colour.
constexpr std::uint32_t EMULATION_ANSI = 1;
constexpr std::uint32_t EMULATION_MOST = 4;
constexpr std::uint32_t LARGEST_NODE = 255;  // node is 8 bits wide

Door32Comm comm_type(std::string_view text) {
    if (text == "1") return Door32Comm::serial;
    if (text == "2") return Door32Comm::telnet;
    return Door32Comm::local;
}

// A descriptor number, or -1: the number rule would read a damaged line as 0, standard input.
std::int32_t descriptor_number(std::string_view text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return -1;
    const std::uint32_t value = number_unwrapped(text).value_or(0);
    if (value > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return -1;
    return static_cast<std::int32_t>(value);
}

std::uint8_t graphics_of(std::string_view emulation) {
    const std::uint32_t value = number_unwrapped(emulation).value_or(0);
    return value >= EMULATION_ANSI && value <= EMULATION_MOST ? 3 : 1;
}

// The socket of a telnet call serves the caller's port; one that is not there ends the call at
// once, with the reason for the sysop, rather than a call in silence.
void take_socket(const Door32Line& line) {
    const std::string problem = port_take_socket(door_info.com_port, line.handle);
    if (problem.empty()) {
        // A host that relays the caller into that terminal as well would race the door for
        // the caller's keys; the sysop learns which stream the door took, and the other choice.
        if (standard_input_is_terminal())
            log_error(std::string(FILE_NAME) + " gives socket handle " + pc_decimal(line.handle) +
                      " while standard input is a terminal: the caller is served on the socket, "
                      "as the drop file says; TAMBLE_COM" +
                      pc_decimal(door_info.com_port) +
                      "=stdio serves the caller on the terminal instead");
        return;
    }
    setup_error(std::string(FILE_NAME) + " gives a socket handle that cannot be used");
    startup_failure(EXIT_NO_LINE, "cannot open the caller's line: " +
                                      dos_absolute_path(drop_file_path(FILE_NAME)) +
                                      " gives socket handle " + pc_decimal(line.handle) + ", but " +
                                      problem + "; TAMBLE_COM" + pc_decimal(door_info.com_port) +
                                      " can name the caller's line instead");
}

}  // namespace

Door32Line parse_door32_sys(std::string_view contents) {
    const DropLines file(contents, LINE_COUNT);
    DoorInfo& d = door_info;
    Door32Line line;
    line.comm = comm_type(trim_drop_line(file.line(COMM_TYPE)));
    line.handle = descriptor_number(trim_drop_line(file.line(HANDLE)));
    // The port is the control file's: a handle is no COM port number.
    d.local_mode = line.comm == Door32Comm::local;
    d.baud_rate = number_value(trim_drop_line(file.line(SPEED)));
    // Hosts write the alias where a caller has no real name on file.
    const std::string_view real_name = trim_drop_line(file.line(REAL_NAME));
    const std::string_view name = real_name.empty() ? trim_drop_line(file.line(ALIAS)) : real_name;
    const SplitName split = split_name_joined(pc_upper(name));
    d.user_first_name = door_field(split.first, USER_NAME_LENGTH);
    d.user_last_name = door_field(split.last, USER_NAME_LENGTH);
    d.access_level = number_u16(trim_drop_line(file.line(SECURITY_LEVEL)));
    d.time_left = allowance_minutes(trim_drop_line(file.line(MINUTES_LEFT)));
    d.graphics = graphics_of(trim_drop_line(file.line(EMULATION)));
    // The host's node, where the file has one that fits.
    const std::uint32_t node = number_unwrapped(trim_drop_line(file.line(NODE))).value_or(0);
    if (node >= 1 && node <= LARGEST_NODE) d.node = static_cast<std::uint8_t>(node);
    return line;
}

void read_door32_sys() {
    screen_writeln("Opening \"DOOR32.SYS\".");
    const Door32Line line = parse_door32_sys(load_drop_file(FILE_NAME, "Cannot load DOOR32.SYS"));
    // Without a port load_caller_info reports the call; a serial line is TAMBLE_COMn's.
    if (line.comm == Door32Comm::telnet && door_info.com_port != 0) take_socket(line);
}
