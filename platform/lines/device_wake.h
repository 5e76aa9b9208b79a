#pragma once
// The device thread's wake-up: a kick from any thread makes it look at the devices and lines
// again before it sleeps. Apart from the thread itself, so that the lines it serves can wake it
// without standing on it.

#include <thread>

// Makes the thread look at the devices and lines again (cheap, callable from any thread).
void device_thread_kick();

// The thread's own side: the wake-up descriptor it polls (made at the first call); from its start
// (kicks count) and as it runs (its own kicks do nothing) to its stop (kicks do nothing, none
// is left); whether a kick came since the last look.
int device_wake_fd();
void device_wake_started();
void device_wake_running_on(std::thread::id thread);
void device_wake_stopped();
bool device_wake_take_kick();
// Wakes the thread whatever it is doing (its stop).
void device_wake_now();
