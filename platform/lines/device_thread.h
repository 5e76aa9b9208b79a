#pragma once
// The one thread that stands for the PC's hardware running beside the processor. It belongs to
// the lines: it moves their bytes, notices carrier loss and stalls, and sleeps in poll() on
// their descriptors and a wake-up descriptor, so an idle door costs nothing. The emulated
// devices above take their turn in every round through the service they register; after
// anything a program may wait for, the thread calls event_notify.

#include <cstdint>
#include <vector>

#include "platform/lines/device_wake.h"

class Line;

// What the devices give the thread. `serve` runs at the start of every round, under no lock,
// and says whether anything a program waits for changed; `pending`, asked under the hardware
// lock before sleeping, says whether work already waits (then the thread goes round at once);
// `release` lets go of whatever the thread may be waiting for before it is stopped at exit.
struct DeviceService {
    bool (*serve)();
    bool (*pending)();
    void (*release)();
};
// The devices' service for every later round (any thread; the record must outlive the thread).
void device_thread_set_service(const DeviceService* service);

// The lines the thread serves, asked in every round under the hardware lock (the lines register
// theirs from program start; none until then).
using ActiveLines = const std::vector<Line*>& (*)();
void device_thread_set_lines(ActiveLines active);
void device_thread_start();
// HLT for the lines' waiters: a kick, then event_wait for at most `timeout_ms` of the program's
// clock (negative: no limit).
void device_thread_wait(std::int64_t timeout_ms);
// Stops and joins the thread (exit, tests). A later start runs a new one.
void device_thread_stop();
// The way out: the devices release first (an exit from inside a section with interrupts off
// must not keep the thread waiting for ever), then the thread stops.
void device_thread_stop_at_exit();
