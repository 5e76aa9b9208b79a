#pragma once
// The PC's I/O ports: IN and OUT routed to the devices at their addresses, the master 8259 at
// 0x20-0x21 and the four UARTs at 0x3F8, 0x2F8, 0x3E8 and 0x2E8. An address with no device reads
// 0xFF, as an empty bus does.

#include <cstdint>

std::uint8_t bus_in(std::uint16_t address);
void bus_out(std::uint16_t address, std::uint8_t value);

// A thread with interrupts disabled (the program in a critical section, the device thread in an
// interrupt routine) keeps the hardware lock from its first IN or OUT to the end of the section,
// instead of taking it for every register: the processor calls this as it enables interrupts
// again. Harmless when nothing is held; also gives back a lock kept between two sections.
void io_bus_end_section();
// Takes the hardware lock for the rest of a section now (interrupts disabled on this thread).
void io_bus_begin_section();
// Whether this thread's section holds the hardware lock already.
bool io_bus_in_section();
// The end of a section inside a burst (cpu.h): the lock stays held for the next section, and
// io_bus_end_section gives it back.
void io_bus_keep_section_lock();
// The next section of the burst takes over the lock the last one kept (nothing when none is).
void io_bus_resume_section();
// Power-on: no UART plugged in any more (the devices' reset, under the hardware lock).
void io_bus_unplug_all();
