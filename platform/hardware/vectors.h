#pragma once
// The interrupt vector table and INT n: the resident services (the FOSSIL on 14h) and the
// routines the drivers hook.

#include <cstdint>

#include "platform/registers.h"

// Hardware interrupts receive an unused register set; software interrupts the caller's.
using InterruptHandler = void (*)(Registers&);

InterruptHandler get_vector(std::uint8_t vector);
void set_vector(std::uint8_t vector, InterruptHandler handler);
// INT n: runs the handler installed on the vector; an empty vector returns at once.
void cpu_int(std::uint8_t vector, Registers& registers);
// Program start state: every vector empty except the resident services (the FOSSIL on 0x14).
void cpu_reset_vectors();
