#pragma once
// The emulated devices' turn in every round of the lines' device thread: the UARTs move bytes
// between their registers and their lines, and the processor takes every request the 8259 has
// for it, running the installed vector under the interrupt lock.

#include "platform/lines/device_thread.h"

const DeviceService& device_service();

// The processor takes every request the 8259 has for it now, on the calling thread, as a PC
// does the moment interrupts are enabled again. Whether any was served.
bool cpu_take_interrupts();
// Whether the last access that could change the 8259 left it requesting (no lock taken).
bool cpu_interrupt_hinted();
