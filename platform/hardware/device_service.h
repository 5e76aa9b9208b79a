#pragma once
// The emulated devices' turn in every round of the lines' device thread: the UARTs move bytes
// between their registers and their lines, and the processor takes every request the 8259 has
// for it, running the installed vector under the interrupt lock.

#include "platform/hardware/vectors.h"
#include "platform/lines/device_thread.h"

const DeviceService& device_service();

// The processor takes every request the 8259 has for it now, on the calling thread, as a PC
// does the moment interrupts are enabled again. Whether any was served.
bool cpu_take_interrupts();
// The same from inside the program's own section, as its STI is about to give the interrupt flag
// back: the routines run before the locks are let go, so a byte the driver has just queued costs
// no second round trip through them. Interrupts must be disabled on the calling thread. A routine
// named as `expected` is called straight while its vector still holds it, so that the compiler can
// put it in place.
void cpu_serve_before_enabling(InterruptHandler expected = nullptr);
// Whether the last access that could change the 8259 left it requesting (no lock taken).
bool cpu_interrupt_hinted();
// After the locks were given back: what a device on the other thread raised while they were
// held here, taken now.
void cpu_take_hinted_interrupts();
