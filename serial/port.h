#pragma once
// The port layer: every serial operation of the door goes through these, routed to the FOSSIL
// calls or to the internal UART driver chosen at start-up. All act on the port last opened.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/stream_identity.h"

#include "platform/terminal_profile.h"

enum class PortDriver : std::uint8_t { fossil = 0, internal = 1 };

void port_use_fossil();
void port_use_internal();
bool port_open(std::uint16_t port_number);
void port_set_baud(std::uint32_t bits_per_second);
void port_send(std::uint8_t byte);
// port_send of every byte of a run, without a call per byte.
void port_send_run(const std::uint8_t* bytes, std::size_t size);
// As many bytes of a run as the port takes now without waiting for room (gathered, or handed to
// the driver); 0 only when it has no room at all, when port_send of the first byte would wait.
std::size_t port_send_some(const std::uint8_t* bytes, std::size_t size);
std::uint8_t port_receive();
bool port_char_waiting();
bool port_carrier();
void port_flush_output();
void port_purge_output();
void port_close();
// The result of the last port_open.
bool port_ready();
// Program start: internal driver, port 1, rings of 2048 and 256 bytes.
void port_reset_defaults();

// What stands behind the ports. Reads the line settings of all four (at program start, before
// anything takes the terminal, so that a malformed setting can be seen).
void port_read_line_settings();
// The streams a caller on `port_number` may sit on (its line's descriptors or device, by what
// they are): the local console must stay off every one of them.
std::vector<StreamIdentity> port_caller_streams(std::uint16_t port_number);
// The setting behind `port_number` as a sysop writes it ("TAMBLE_COM1=listen:2323").
std::string port_line_setting(std::uint16_t port_number);
// Why `port_number`'s line cannot serve a caller, in one line a sysop can act on; empty when it
// is open.
std::string port_line_failure(std::uint16_t port_number);
// A telnet socket the BBS hands over by its handle (DOOR32.SYS) becomes `port_number`'s line,
// `fd:HANDLE,telnet`, unless TAMBLE_COMn names that port's line. Before the port is opened.
// Empty when it is taken or not needed; otherwise why the handle cannot serve, in words a sysop
// can act on ("descriptor 7 is not open").
std::string port_take_socket(std::uint16_t port_number, std::int32_t handle);
// The terminal profile of lines whose setting names none (TAMBLE.CTL's TERMINAL); set before
// the port is opened.
void port_set_terminal_default(std::optional<TerminalProfile> profile);
// The profile `port_number`'s line speaks (auto before a line that finds out is open).
TerminalProfile port_terminal_profile(std::uint16_t port_number);
// The profile `port_number`'s line found out for its caller (auto), once it is open.
std::optional<TerminalProfile> port_detected_profile(std::uint16_t port_number);
