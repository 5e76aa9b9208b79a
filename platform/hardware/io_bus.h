#pragma once
// The PC's I/O ports: IN and OUT routed to the devices at their addresses, the master 8259 at
// 0x20-0x21 and the four UARTs at 0x3F8, 0x2F8, 0x3E8 and 0x2E8. An address with no device reads
// 0xFF, as an empty bus does.

#include <atomic>
#include <cstdint>

std::uint8_t bus_in(std::uint16_t address);
void bus_out(std::uint16_t address, std::uint8_t value);

// A thread with interrupts disabled (the program in a critical section, the device thread in an
// interrupt routine) keeps the hardware lock from its first IN or OUT to the end of the section,
// instead of taking it for every register (lock_protocol.h).
// The driver's receive ring room for the UART at `base` (none: nullptr), under the section's
// lock; see Uart8250::watch_receiver_room.
void io_bus_watch_receiver_room(std::uint16_t base, const std::atomic<std::uint16_t>* room);
