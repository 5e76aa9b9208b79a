#pragma once
// The console as a whole: the text screen, the keyboard, and the host terminal that shows them.
// Until the host is opened the console is headless: the screen exists and can be read, nothing is
// painted, no key arrives.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/stream_identity.h"
#include "platform/terminal_profile.h"

enum class ConsoleTarget {
    Headless,       // no terminal: nothing painted, no keys
    StdioTerminal,  // the terminal on standard input/output
    Device,         // a terminal device path given by TAMBLE_CONSOLE
};

// Opens the host terminal named by TAMBLE_CONSOLE (auto, off, sysop or a device path), unless
// that terminal may be one of `caller_streams` (the caller's line): a caller never sees the
// sysop's screen or reaches the sysop's keys. A device path refused so is said on standard error.
// Returns whether a terminal is attached. Calling it again while attached does nothing.
bool console_open(const std::vector<StreamIdentity>& caller_streams = {});
// Opens the console on the terminal on standard input/output as a caller's screen, for a run
// marked local whose terminal is not known to be the sysop's (most likely a BBS's pty with a
// caller on it): drawn in `profile` without the bottom row (the sysop's status line), and its
// keys taken as a caller types them. Nothing when TAMBLE_CONSOLE=off.
bool console_open_for_caller(TerminalProfile profile);
// True when TAMBLE_CONSOLE=sysop, or a device path other than the terminal on standard
// input/output, says the console's terminal is the sysop's.
bool console_sysop_declared();
// TAMBLE_CONSOLE names the console's terminal itself (sysop or a device path): the only way a
// remote call's console comes onto a terminal. A remote call's console is otherwise offered to a
// watcher (console_watch.h).
bool console_declared();
// True when TAMBLE_CONSOLE=off: nothing of the program is shown on any terminal, and no remote
// call's console is offered to watch.
bool console_switched_off();
bool console_attached();
// Keys of the sysop's can come: a terminal attached, or a watcher holding the console.
bool console_has_keys();
// Shows what changed on the screen now. The programs never call it per character: the waits
// (keys, pauses, line input) present, and so does a screenful of output.
void console_present();
// Takes the terminal's keys and shows output at a moderate pace; cheap enough for every key check.
void console_poll();
// Gives the terminal back in the mode it had (also on every way out of the program).
void console_close();
// The console's terminal, when it is attached and the sysop's (its keys delivered): the only
// terminal a child program of the sysop's may get.
bool console_sysop_terminal(int& input_fd, int& output_fd);
// Hands the terminal to a child program (the sysop's shell) and takes it back afterwards.
void console_suspend();
void console_resume();

// Line input at the console with echo and backspace editing, up to `max_length` characters
// (the console's own line editor, as the logons use it). A console without keys gives "".
std::string console_read_line(std::size_t max_length = 255);
// The same, giving up (nothing) when no key comes for `idle_ms` of the program's clock.
std::optional<std::string> console_read_line_within(std::size_t max_length, std::int64_t idle_ms);
