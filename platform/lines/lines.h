#pragma once
// The lines behind the four serial ports, as TAMBLE_COM1 .. TAMBLE_COM4 name them (line_spec.h;
// stdio when unset). A line is opened when a program first uses its port, through the UART or the
// FOSSIL, and stays open for the whole run: closing a port never hangs up its line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/lines/line_spec.h"
#include "platform/stream_identity.h"
#include "platform/terminal_profile.h"

class Line;

// Reads the settings once (again after lines_reset). A malformed value leaves its port with
// nothing attached; the program that uses the port reports why (line_failure).
void lines_init();
// The messages about malformed settings and lines that could not be opened, one per entry.
std::vector<std::string> lines_problems();
// Why `port` has no usable line after it was opened, in one line a sysop can act on (the
// setting and the system's own error text); empty when the line is open or was never asked for.
std::string line_failure(int port);
// The setting behind `port` as a sysop writes it ("TAMBLE_COM1=listen:2323").
std::string line_setting_text(int port);

// The line of `port` (1-4); nullptr for other numbers.
Line* line_for_port(int port);
// Sets a line that has a speed (a tty) to `bits_per_second` whole, past what the drivers' own
// speed settings (the FOSSIL's table, the UART's divisor) can name; nothing for other lines.
void line_set_speed(int port, std::uint32_t bits_per_second);
// The profile a line of profile auto found out when it opened; nothing for any other line.
std::optional<TerminalProfile> line_detected_profile(int port);
// The line of `port` opened now if it was not yet (it may wait for a listen line's caller).
Line* line_open_port(int port);
// The streams a caller on `port` may sit on: its line's descriptors or device (and those of every
// line already open). The local console must stay off each of them; an unknown entry means it
// cannot be told, and keeps the console off every terminal but a device of the sysop's.
std::vector<StreamIdentity> lines_caller_streams(int port);
// A socket the BBS handed over by its handle (a drop file's) becomes `port`'s line as
// `fd:HANDLE,telnet`, unless TAMBLE_COMn (or a test) names that port's line. Only before any line
// is opened. Empty when taken or not needed; otherwise why the handle cannot serve, in words a
// sysop can act on ("descriptor 7 is not open").
std::string line_take_socket(int port, int fd);
// Whether `port`'s line is standard input/output at all (terminal, pipe or socket).
bool line_uses_stdio(int port);

// The program hands `port`'s device a run of output byte by byte: the line's thread is not woken
// per byte, and at the end the program writes the run itself (Line::hold_output).
void line_hold_output(int port);
void line_release_output(int port);

// The terminal profile of lines whose setting names none (the door's control file); nullopt
// gives each kind its own default (auto on a listen line, cp437 elsewhere).
void lines_set_default_profile(std::optional<TerminalProfile> profile);
// The profile `port`'s line speaks: decided once the line is open, else the one it will start
// with (auto when it will find out).
TerminalProfile line_profile(int port);

// The opened lines, for the device thread (call under the hardware lock).
const std::vector<Line*>& lines_active();

// Every way out: queued output written within the stall limit, terminals given back. Runs once.
void lines_shutdown();

// Tests: give `port` this line instead of its TAMBLE_COMn setting (before any port is used, that
// is after hardware_reset, which also unplugs the UARTs).
void lines_configure(int port, const LineSpec& spec);
// Tests: stop the device thread and forget every line and setting.
void lines_reset();
