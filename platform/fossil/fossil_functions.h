#pragma once
// The FOSSIL's calling convention as both of its sides see it: the door's calls and the
// resident service. Function number in AH, port in DX (0 for the first), the rest per function.

#include <cstdint>

namespace fossil_fn {
constexpr std::uint8_t INTERRUPT = 0x14;
constexpr std::uint8_t SET_SPEED = 0x00;     // AL bits 7-5 the speed code, bits 4-0 the framing
constexpr std::uint8_t SEND = 0x01;          // AL the byte, waiting for room
constexpr std::uint8_t RECEIVE = 0x02;       // AL the byte, waiting for one
constexpr std::uint8_t STATUS = 0x03;        // AX the status bits below
constexpr std::uint8_t INITIALISE = 0x04;    // AX answers SIGNATURE when a driver serves the port
constexpr std::uint8_t DEINITIALISE = 0x05;  // never hangs up
constexpr std::uint8_t FLUSH_OUTPUT = 0x08;  // waits until every byte is sent
constexpr std::uint8_t PURGE_OUTPUT = 0x09;
constexpr std::uint8_t PURGE_INPUT = 0x0A;
constexpr std::uint8_t WRITE_BLOCK = 0x19;  // CX bytes from ES:DI, no wait: AX how many were taken

constexpr std::uint16_t SIGNATURE = 0x1954;
}  // namespace fossil_fn

// The status of function 03h (also the answer of 00h and 01h).
namespace fossil_status {
constexpr std::uint8_t INPUT_WAITING = 0x01;  // AH
constexpr std::uint8_t OUTPUT_ROOM = 0x20;    // AH
constexpr std::uint8_t OUTPUT_EMPTY = 0x40;   // AH
constexpr std::uint8_t ALWAYS = 0x08;         // AL
constexpr std::uint8_t CARRIER = 0x80;        // AL
}  // namespace fossil_status
