#pragma once
// The one thread that stands for the PC's hardware running beside the processor: it moves bytes
// between the lines and the UARTs, notices carrier loss, and delivers the interrupts the 8259
// raises by running the installed vector under the interrupt lock. It sleeps in poll() on the
// lines' descriptors and a wake-up descriptor, so an idle door costs nothing; after anything a
// program may wait for it calls event_notify.

void device_thread_start();
// Makes the thread look at the devices and lines again (cheap, callable from any thread).
void device_thread_kick();
// Stops and joins the thread (exit, tests). A later start runs a new one.
void device_thread_stop();
