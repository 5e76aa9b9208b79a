#include "platform/console/console.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string_view>

#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/console/caller_terminal.h"
#include "platform/console/console_watch.h"
#include "platform/console/host_terminal.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/error_stream.h"
#include "platform/events.h"
#include "platform/process.h"

namespace {

bool attached = false;
// The terminal is drawn as a caller's (caller_terminal.h) rather than by the host terminal.
bool as_caller = false;
std::uint64_t painted_generation = ~std::uint64_t{0};
std::chrono::steady_clock::time_point last_paint;
// Output between waits is shown at this pace at most, so a screen file written one character at a
// time does not cost a terminal update per character.
constexpr auto PAINT_INTERVAL = std::chrono::milliseconds(30);

std::string_view console_setting() {
    const char* value = std::getenv("TAMBLE_CONSOLE");
    return value && *value ? std::string_view(value) : std::string_view("auto");
}

// The console's terminal when TAMBLE_CONSOLE does not name a device.
std::vector<StreamIdentity> standard_streams() {
    return {identity_of_descriptor(STDIN_FILENO), identity_of_descriptor(STDOUT_FILENO)};
}

void paint_now() {
    if (as_caller) {
        caller_terminal_paint(false);
    } else {
        host_paint();
    }
    painted_generation = screen.generation;
    last_paint = std::chrono::steady_clock::now();
}

void register_console() {
    event_add_wait_hook(console_present);
    process_add_closer(console_close);
    process_set_terminal_handover(console_suspend, console_resume);
    error_stream_set_holder(console_attached);
}

void poll_keys() {
    if (as_caller) {
        caller_terminal_poll_keys();
    } else {
        host_poll_keys();
    }
}

int input_fd() {
    return as_caller ? caller_terminal_input_fd() : host_input_fd();
}

}  // namespace

bool console_declared() {
    const std::string_view setting = console_setting();
    return setting == "sysop" || (!setting.empty() && setting.front() == '/');
}

bool console_sysop_declared() {
    const std::string_view setting = console_setting();
    if (setting == "sysop") return true;
    if (setting.empty() || setting.front() != '/') return false;
    // A device path that is the terminal on standard input/output declares nothing more than
    // `auto` does: in a run marked local, the caller may sit there.
    return !may_be_any_of(identity_of_path(std::string(setting)), standard_streams());
}

bool console_switched_off() {
    return console_setting() == "off";
}

bool console_open_for_caller(TerminalProfile profile) {
    if (attached) return true;
    register_console();
    if (console_setting() == "off") return false;
    attached = as_caller = caller_terminal_open(profile);
    if (attached) {
        event_watch_fd(input_fd());
        paint_now();
    }
    return attached;
}

bool console_open(const std::vector<StreamIdentity>& caller_streams) {
    if (attached) return true;
    register_console();
    const std::string_view setting = console_setting();
    if (setting == "off") return false;
    std::string device;
    if (!setting.empty() && setting.front() == '/') {
        device = std::string(setting);
        if (may_be_any_of(identity_of_path(device), caller_streams)) {
            error_stream_line("tamble: TAMBLE_CONSOLE=" + device +
                              " is the caller's terminal (or cannot be told apart from it); the "
                              "console stays off it");
            return false;
        }
    } else {
        // The caller's own terminal never shows the sysop's screen or takes the sysop's keys.
        for (const StreamIdentity& stream : standard_streams())
            if (may_be_any_of(stream, caller_streams)) return false;
    }
    attached = host_open(device);
    if (attached) {
        event_watch_fd(host_input_fd());
        paint_now();
    }
    return attached;
}

bool console_attached() {
    return attached;
}

bool console_has_keys() {
    return attached || console_watched();
}

void console_present() {
    if (!attached) return;
    poll_keys();
    if (screen.generation != painted_generation) paint_now();
}

// Keys are looked at on every call; the picture only at the paint pace.
void console_poll() {
    console_watch_serve(false);
    if (!attached) return;
    poll_keys();
    if (screen.generation != painted_generation &&
        std::chrono::steady_clock::now() - last_paint >= PAINT_INTERVAL)
        paint_now();
}

namespace {

// The keyboard asks the console for keys from program start, as it asked it before it had a
// terminal: with none, the poll finds nothing.
const bool polled_for_keys = (keyboard_set_key_source(console_poll), true);

}  // namespace

void console_close() {
    if (!attached) return;
    paint_now();
    event_unwatch_fd(input_fd());
    if (as_caller) {
        caller_terminal_close();
    } else {
        host_close();
    }
    attached = as_caller = false;
}

bool console_sysop_terminal(int& input_fd, int& output_fd) {
    return attached && keyboard_sysop_keys() && host_descriptors(input_fd, output_fd);
}

void console_suspend() {
    if (attached && !as_caller) host_suspend();
}

void console_resume() {
    if (!attached || as_caller) return;
    host_resume();
    paint_now();
}

namespace {
// Whether a key comes before `idle_ms` pass (negative: no limit).
bool key_comes_within(std::int64_t idle_ms) {
    if (idle_ms < 0) return true;
    const std::int64_t deadline = clock_now_ms() + idle_ms;
    while (!keyboard_key_pressed()) {
        const std::int64_t left = deadline - clock_now_ms();
        if (left <= 0) return false;
        event_wait(left);
    }
    return true;
}
}  // namespace

std::string console_read_line(std::size_t max_length) {
    return console_read_line_within(max_length, -1).value_or("");
}

std::optional<std::string> console_read_line_within(std::size_t max_length, std::int64_t idle_ms) {
    std::string line;
    for (;;) {
        if (!attached && !keyboard_key_pressed()) break;  // headless: no more keys will come
        if (!key_comes_within(idle_ms)) return std::nullopt;
        const std::uint8_t key = keyboard_read_key();
        if (key == 0) {  // an extended key has no place in a typed line
            keyboard_read_key();
            continue;
        }
        if (key == ascii::CR) break;
        if (key == ascii::BS) {
            if (!line.empty()) {
                line.pop_back();
                screen_write("\x08 \x08");
            }
            continue;
        }
        if (key < 32 || line.size() >= max_length) continue;
        line += static_cast<char>(key);
        screen_write_char(key);
    }
    screen_writeln("");
    return line;
}
