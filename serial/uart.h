#pragma once
// The door's own interrupt-driven driver for up to four 8250/16450 UARTs at the PC's standard
// addresses: one interrupt routine for all ports, a receive ring and a transmit ring per port.
// No flow control, no FIFO programming, and DTR is never lowered: hanging up is the BBS's job.

#include <cstddef>
#include <cstdint>

#include "platform/hardware/com_ports.h"
#include "platform/registers.h"

namespace uart_status {
constexpr std::uint8_t input_empty = 0x01;
constexpr std::uint8_t input_full = 0x02;
constexpr std::uint8_t output_empty = 0x04;
constexpr std::uint8_t output_full = 0x08;
constexpr std::uint8_t input_overrun = 0x10;  // a received byte was dropped: the ring was full
}  // namespace uart_status

void uart_reset_tables();
bool uart_open(std::uint16_t port, std::uint16_t in_size, std::uint16_t out_size);
void uart_set_line(std::uint16_t port, std::int32_t speed, std::uint8_t data_bits, char parity,
                   std::uint8_t stop_bits);
// `which`: 'I' input ring, 'O' output ring, 'B' both, in either case.
void uart_reset_buffers(std::uint16_t port, char which);
void uart_send(std::uint16_t port, std::uint8_t byte);
// uart_send for each of `size` bytes in turn.
void uart_send_run(std::uint16_t port, const std::uint8_t* bytes, std::size_t size);
std::uint8_t uart_receive(std::uint16_t port);
std::uint16_t uart_input_free(std::uint16_t port);
bool uart_carrier(std::uint16_t port);
void uart_drain(std::uint16_t port);
void uart_close(std::uint16_t port);
void uart_close_all();
// The interrupt service routine installed on the IRQ vectors.
void uart_interrupt(Registers& interrupted);

// For tests and the port layer: the port's status flags (0 for a port outside 1-4).
std::uint8_t uart_status_flags(std::uint16_t port);
