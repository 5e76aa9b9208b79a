#pragma once
// The port layer: every serial operation of the door goes through these, routed to the FOSSIL
// calls or to the internal UART driver chosen at start-up. All act on the port last opened.

#include <cstdint>
#include <string>

enum class PortDriver : std::uint8_t { fossil = 0, internal = 1 };

void port_use_fossil();
void port_use_internal();
bool port_open(std::uint16_t port_number);
void port_set_baud(std::uint16_t bits_per_second);
void port_send(std::uint8_t byte);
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

// A telnet socket the BBS hands over by its handle (DOOR32.SYS) becomes `port_number`'s line,
// `fd:HANDLE,telnet`, unless TAMBLE_COMn names that port's line. Before the port is opened.
// Empty when it is taken or not needed; otherwise why the handle cannot serve, in words a sysop
// can act on ("descriptor 7 is not open").
std::string port_take_socket(std::uint16_t port_number, std::int32_t handle);
