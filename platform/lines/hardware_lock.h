#pragma once
// One lock for every line buffer and, since the emulated devices above are wired to the lines,
// every device register too. The lines own it; the device thread, the I/O bus and the FOSSIL
// service take it for short moments only. It is never held while waiting, and the processor's
// interrupt lock is always taken before it, never after.

#include <mutex>

#include "platform/lines/futex_lock.h"

// Leaked on purpose: the device thread may run until the process is gone. Inline, since the
// internal driver takes it for every byte.
inline FutexLock& hardware_mutex() {
    static FutexLock* const lock = new FutexLock;
    return *lock;
}
