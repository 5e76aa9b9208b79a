#pragma once
// The FOSSIL calls: each loads the registers, issues interrupt 14h, and reads back only what the
// door relies on. DX carries the port in FOSSIL numbering (0 is the first port).

#include <cstdint>

bool fossil_init(std::uint16_t fossil_port);
void fossil_deinit(std::uint16_t fossil_port);
void fossil_set_baud(std::uint16_t fossil_port, std::uint16_t bits_per_second);
void fossil_send(std::uint16_t fossil_port, std::uint8_t byte);
// Function 19h: hands up to `count` bytes over without waiting; returns how many were taken.
std::uint16_t fossil_send_block(std::uint16_t fossil_port, const std::uint8_t* bytes,
                                std::uint16_t count);
std::uint8_t fossil_receive(std::uint16_t fossil_port);
bool fossil_char_waiting(std::uint16_t fossil_port);
bool fossil_carrier(std::uint16_t fossil_port);
void fossil_flush_output(std::uint16_t fossil_port);
void fossil_purge_output(std::uint16_t fossil_port);

// The line-parameter byte of function 00h: 8 data bits, 1 stop bit, no parity, and the speed
// code in bits 7-5 (every speed but the five lower rates is programmed as 19200).
std::uint8_t fossil_line_parameters(std::uint16_t bits_per_second);
