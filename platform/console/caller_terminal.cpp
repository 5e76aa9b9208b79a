/*
 * Runs the caller's terminal on standard input and output: opening puts it in raw mode, painting
 * sends the picture's changes, polling feeds decoded keys to the keyboard queue, and closing puts
 * the saved mode back. All of it shares the one record `term`, and outside an open and close pair
 * the calls do nothing. A second copy of the saved mode serves the emergency restore.
 */
#include "platform/console/caller_terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <string_view>

#include "platform/caller_input.h"
#include "platform/console/caller_picture.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/control_sequences.h"
#include "platform/events.h"
#include "platform/process.h"

namespace {

struct CallerTerminal {
    bool open = false;
    // Set once reading has ended or failed for good; painting still goes on, and the next open
    // clears it.
    bool input_lost = false;
    termios saved_mode{};
    std::unique_ptr<CallerPicture> picture;
    CallerInput input;
    // Restarted by each read that leaves a sequence unfinished, so the wait counts from the latest
    // bytes.
    std::chrono::steady_clock::time_point escape_since;
};

CallerTerminal term;

// What the crash restore needs, set before the mode changes (async-signal-safe use only).
volatile sig_atomic_t restore_armed = 0;
termios restore_mode{};

// A short write is carried on from where it stopped: 300 of 500 bytes taken leaves 200 for the
// next turn. An interrupted call is repeated; on any other failure the rest is dropped.
void write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void emergency_restore() {
    if (restore_armed == 0) return;
    restore_armed = 0;
    // TCSANOW does not wait for pending output, which might never drain on a dead line.
    tcsetattr(STDIN_FILENO, TCSANOW, &restore_mode);
}

int terminal_lines() {
    winsize size{};
    // 0 means the height is not known, and the picture then leaves out no corner cell.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_row;
}

void push_keys(const std::string& keys) {
    for (char c : keys) {
        // NUL would read as the prefix of an extended key.
        if (c != 0) keyboard_push(static_cast<std::uint8_t>(c));
    }
}

}  // namespace

bool caller_terminal_open(TerminalProfile profile) {
    if (term.open) return true;
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) return false;
    if (tcgetattr(STDIN_FILENO, &term.saved_mode) != 0) return false;
    // The copy is complete before it is armed, and armed before the mode changes, so a signal at
    // any point here finds either nothing to do or a whole mode to restore.
    restore_mode = term.saved_mode;
    restore_armed = 1;
    process_add_restorer(emergency_restore);
    termios raw = term.saved_mode;
    // Raw mode gives keys at once and without echo; Ctrl-C arrives as a byte instead of raising a
    // signal.
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
    // A new picture knows nothing of the terminal, so the first paint clears it and draws
    // everything.
    term.picture = std::make_unique<CallerPicture>(profile);
    term.input = CallerInput{};
    term.input_lost = false;
    term.open = true;
    return true;
}

bool caller_terminal_is_open() {
    return term.open;
}

void caller_terminal_close() {
    if (!term.open) return;
    write_all(std::string(csi_seq::SGR_RESET) + "\r\n");
    restore_armed = 0;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &term.saved_mode);
    term.picture.reset();
    term.open = false;
}

void caller_terminal_paint(bool everything) {
    if (!term.open) return;
    if (everything) term.picture->forget();
    write_all(term.picture->update(screen, terminal_lines()));
}

void caller_terminal_poll_keys() {
    if (!term.open || term.input_lost) return;
    std::string keys;
    // Settled before new bytes are read: an ESC held for 120 ms becomes a key of its own, and a
    // "[" arriving now is typing, not the rest of a sequence.
    if (term.input.holding() && std::chrono::steady_clock::now() - term.escape_since >=
                                    std::chrono::milliseconds(CallerInput::LONE_ESCAPE_MS)) {
        term.input.give_up(keys);
    }
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    // A timeout of 0 only looks and never waits; input beyond one buffer is left for the next
    // poll.
    if (poll(&ready, 1, 0) > 0) {
        std::uint8_t buffer[256];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0) {
            term.input.decode(buffer, static_cast<std::size_t>(n), keys);
            if (term.input.holding()) term.escape_since = std::chrono::steady_clock::now();
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            term.input_lost = true;  // a hung-up terminal reads as ready for ever
        }
    }
    push_keys(keys);
    // As on the host terminal: keys read from a wait's own hook must wake that wait.
    if (!keys.empty()) event_notify();
}

// -1 once input is lost or the terminal is closed; poll ignores a negative descriptor, so a
// waiting loop does not spin on a dead line.
int caller_terminal_input_fd() {
    return term.open && !term.input_lost ? STDIN_FILENO : -1;
}
