#include "platform/console/host_restore.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/control_sequences.h"

// ncursesw, for the terminal's description. Included last: its macros (erase, clear, move, ...)
// would otherwise reach the standard headers.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

namespace {

// What a crash handler needs to give the terminal back, set up while the terminal is in the
// program's mode. Only plain data: the handler may run at any moment.
struct EmergencyRestore {
    volatile std::sig_atomic_t armed = 0;
    int output_fd = -1;
    int mode_fd = -1;
    termios mode{};
    std::array<char, 512> reset{};
    std::size_t reset_length = 0;
    // Taking the terminal again after a stop: the program's mode, the screen and keypad modes.
    termios program_mode{};
    std::array<char, 256> enter{};
    std::size_t enter_length = 0;
    volatile std::sig_atomic_t repaint_wanted = 0;
};

EmergencyRestore emergency;

// Attributes off, cursor shown, keypad back to normal, main screen back: what a shell expects.
constexpr FixedSequence FALLBACK_RESET_SEQUENCE =
    fixed_bytes("\x18") + fixed_bytes(csi_seq::SGR_RESET) + csi_fixed("?25", 'h') +
    csi_fixed("?1", 'l') + fixed_bytes("\x1b>") + csi_fixed("?1049", 'l');
constexpr std::string_view FALLBACK_RESET = FALLBACK_RESET_SEQUENCE.view();

// Appends a terminfo string without its padding marks ($<5>), which only the curses output
// routine understands.
void append_capability(std::string& out, const char* name) {
    if (!host_has_capability(name)) return;
    const char* value = tigetstr(name);
    for (const char* p = value; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        out.push_back(*p);
    }
}

}  // namespace

void host_restore_arm(int output_fd, int mode_fd, const termios& saved_mode) {
    emergency.armed = 0;
    // CAN first: a crash can come between two writes of one escape sequence, and the terminal
    // would take the reset for the rest of it.
    std::string reset = "\x18";
    append_capability(reset, "sgr0");
    append_capability(reset, "cnorm");
    append_capability(reset, "rmkx");
    append_capability(reset, "rmcup");
    if (reset.size() == 1 || reset.size() > emergency.reset.size()) reset = FALLBACK_RESET;
    std::copy(reset.begin(), reset.end(), emergency.reset.begin());
    emergency.reset_length = reset.size();
    std::string enter;
    append_capability(enter, "smcup");
    append_capability(enter, "smkx");
    if (enter.size() > emergency.enter.size()) enter.clear();
    std::copy(enter.begin(), enter.end(), emergency.enter.begin());
    emergency.enter_length = enter.size();
    emergency.output_fd = output_fd;
    emergency.mode_fd = mode_fd;
    emergency.mode = saved_mode;
    if (tcgetattr(mode_fd, &emergency.program_mode) != 0) emergency.program_mode = saved_mode;
    emergency.armed = 1;
}

namespace {

// Async-signal-safe: plain writes of a prepared sequence.
void write_prepared(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = write(fd, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

}  // namespace

bool host_has_capability(const char* name) {
    const char* value = tigetstr(name);
    return value != nullptr && value != reinterpret_cast<char*>(-1);
}

void host_restore_disarm() {
    emergency.armed = 0;
}

bool host_restore_take_repaint() {
    if (emergency.repaint_wanted == 0) return false;
    emergency.repaint_wanted = 0;
    return true;
}

void host_emergency_restore() {
    if (emergency.armed == 0) return;
    emergency.armed = 0;
    write_prepared(emergency.output_fd, emergency.reset.data(), emergency.reset_length);
    tcsetattr(emergency.mode_fd, TCSANOW, &emergency.mode);
}

void host_stop_restore() {
    if (emergency.armed == 0) return;
    write_prepared(emergency.output_fd, emergency.reset.data(), emergency.reset_length);
    tcsetattr(emergency.mode_fd, TCSANOW, &emergency.mode);
}

void host_continue_restore() {
    if (emergency.armed == 0) return;
    tcsetattr(emergency.mode_fd, TCSANOW, &emergency.program_mode);
    write_prepared(emergency.output_fd, emergency.enter.data(), emergency.enter_length);
    emergency.repaint_wanted = 1;
}
