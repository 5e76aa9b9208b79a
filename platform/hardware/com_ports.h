#pragma once
// The PC's four standard serial ports: where each UART decodes its registers, the 8259 line it
// raises, and the vector that line calls. The emulated machine is wired by this table, and the
// internal UART driver programs the ports by it.

#include <array>
#include <cstdint>

struct PortTableEntry {
    std::uint16_t base;   // first I/O address
    std::uint8_t irq;     // interrupt request line of the 8259
    std::uint8_t vector;  // irq + 8
};
constexpr std::uint8_t PORT_COUNT = 4;
constexpr std::array<PortTableEntry, PORT_COUNT> PORT_TABLE = {{
    {0x3F8, 4, 0x0C},
    {0x2F8, 3, 0x0B},
    {0x3E8, 4, 0x0C},
    {0x2E8, 3, 0x0B},
}};
