#pragma once
// The one place where the programs sleep. A key wait, the serial driver waiting for its rings,
// and the FOSSIL service all call event_wait, which blocks until something can have happened (a
// key at the console, bytes on a line, an interrupt, a signal) or the timeout passes. Producers
// on other threads call event_notify.

#include <cstdint>

// Sleeps at most `timeout_ms` of the program's clock; returns early on any event. A negative
// timeout waits without limit. Runs the wait hooks first.
void event_wait(std::int64_t timeout_ms);
// Wakes a thread sleeping in event_wait (async-signal-safe, callable from any thread).
void event_notify();
// Main thread only. Descriptors that event_wait also watches for input (the console's terminal, a
// line's descriptor). Watching an fd that closes is fine: a hang-up wakes the wait too.
void event_watch_fd(int fd);
void event_unwatch_fd(int fd);
// Whether a wait has found `fd` ready (input, or hung up) since its owner last asked, so that an
// owner with nothing to do most times spends no system call to learn it. Asking clears it.
bool event_take_ready(int fd);
// Before `fd` is closed: neither watched nor remembered as ready, so that a descriptor of the
// same number opened later starts clean.
void event_forget_fd(int fd);
// Program start: makes the wake-up channel before any signal handler may use it.
void event_init();

// Main thread only. Hooks that run as every sleeping wait begins (event_wait, the clock's
// pause), so that what was written shows before the program sleeps: the console registers its
// presenting here. Registering a hook twice keeps one.
using WaitHook = void (*)();
void event_add_wait_hook(WaitHook hook);
void event_run_wait_hooks();
