#pragma once
// The processor as the programs see it: the interrupt flag (CLI, STI), the halt instruction, and
// with the vector table (vectors.h) software interrupts.
//
// The interrupt flag is one lock (lock_protocol.h has the states and moves on one page).
// disable_interrupts takes it and enable_interrupts gives it back; the device thread takes the
// same lock to run an interrupt routine, so a routine and the code it shares data with never run
// at once. As with CLI/STI, disabling twice and enabling once leaves interrupts enabled, and
// enabling when they are on does nothing.

#include <cstdint>

#include "platform/hardware/vectors.h"

void disable_interrupts();
void enable_interrupts();
// enable_interrupts for a driver whose own routine is what a request raised in its section most
// likely reaches: the routine is called straight while its vector still holds it, so that the
// compiler can put it in place.
void enable_interrupts_for(InterruptHandler routine);
// Whether the calling thread may be interrupted now.
bool interrupts_enabled();

// A burst: the program is about to queue a run of bytes through a driver that disables and
// enables interrupts around each one. Until cpu_end_burst, enabling them serves what is pending
// at once, as always, but this thread keeps the interrupt lock and the hardware lock for the next
// section, so a byte costs no atomic instruction. The device thread waits for them meanwhile:
// a halt, an access with interrupts enabled and the end of the burst give them back first. No
// other lock may be taken inside a burst.
void cpu_begin_burst();
void cpu_end_burst();
// Gives back the locks a burst keeps between two sections (nothing when none are kept).
void cpu_give_back_kept_locks();

// HLT: sleeps until an interrupt has been served or another event arrives, at most `timeout_ms`
// of the program's clock (negative: no limit). Call it with interrupts enabled.
void cpu_halt(std::int64_t timeout_ms);
