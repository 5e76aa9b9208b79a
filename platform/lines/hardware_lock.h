#pragma once
// One lock for every line buffer and, since the emulated devices above are wired to the lines,
// every device register too. The lines own it; the device thread, the I/O bus and the FOSSIL
// service take it for short moments only. It is never held while waiting, and the processor's
// interrupt lock is always taken before it, never after.

#include <mutex>

std::mutex& hardware_mutex();
