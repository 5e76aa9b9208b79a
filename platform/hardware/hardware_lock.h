#pragma once
// One lock for every device register and every line buffer. The device thread, the I/O bus and
// the FOSSIL service take it for short moments only; it is never held while waiting, and the
// interrupt lock (cpu.h) is always taken before it, never after.

#include <mutex>

std::mutex& hardware_mutex();
