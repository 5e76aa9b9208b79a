#pragma once
// What stands behind a serial port, as TAMBLE_COMn names it:
//   stdio            standard input and output (the default)
//   fd:N[,telnet]    an inherited descriptor, for example a socket from the BBS
//   tty:PATH         a serial device
//   listen:[HOST:]PORT  one telnet connection, accepted when the port is opened
//   connect:HOST:PORT[,telnet]  a connection out to a socket the BBS listens on, made when the
//                    port is opened
//   none             nothing attached
// stdio also takes ",telnet" for a BBS that hands over a raw telnet socket as standard I/O.
// Any of them takes one terminal word, ",cp437", ",vt", ",utf8", ",ascii" or ",auto"
// (platform/terminal_profile.h): what the caller's terminal reads.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal_profile.h"

enum class LineKind : std::uint8_t { none, stdio, fd, tty, listen, connect };

struct LineSpec {
    LineKind kind = LineKind::stdio;
    int fd = -1;          // fd:N
    bool telnet = false;  // fd:N,telnet, stdio,telnet, connect:..,telnet; always on for listen
    std::string path;     // tty:PATH
    std::string host;     // listen: empty for every address; connect: the peer
    std::uint16_t tcp_port = 0;
    // The terminal word of the setting; without one the door's default decides.
    std::optional<TerminalProfile> profile;
};

// Reads one setting; nullopt with `error` set to a one-line reason for a malformed value.
std::optional<LineSpec> parse_line_spec(std::string_view text, std::string& error);
// The profile a line starts with: its own word, else the door's default `fallback`, else auto
// on the door's own telnet port (nobody in between knows the caller's terminal) and cp437
// everywhere else.
TerminalProfile starting_profile(const LineSpec& spec, std::optional<TerminalProfile> fallback);
// The setting as a sysop would write it (for messages).
std::string describe_line_spec(const LineSpec& spec);

// A line that takes no output for this long (program clock) counts as carrier lost, so a dead
// peer never leaves a door hanging; the internal UART driver's waits give up after the same time.
inline constexpr std::int64_t STALL_LIMIT_MS = 60000;
