#pragma once
// The hardware's two locks and each thread's state under them, on one page.
//
// The interrupt lock is the interrupt flag: a program's critical section (CLI to STI) and the
// device thread's interrupt routine never run at once. The hardware lock (lines/hardware_lock.h)
// covers the line buffers and the device registers. The interrupt lock is always taken first and
// given back last. Every thread, the program's and the device thread, is in one of four states:
//
//   state    interrupts  interrupt lock  hardware lock          moves on by
//   -------  ----------  --------------  ---------------------
//   ------------------------------------- enabled  on          -               - locks_disable: to
//   section
//                                                               locks_enter_routine: to routine
//   section  off         held            from its first IN or   locks_take_hardware: the first
//   access
//                                        OUT (or the routine's  locks_end_section: to enabled, or
//                                        to acknowledge) on          kept in a burst
//   kept     on          held            if the section had it  locks_disable: to section, both
//   taken
//                                                                 over as they are
//                                                               locks_give_back_kept: to enabled (a
//                                                                 halt, an access with interrupts
//                                                                 on, the burst's end, the way out)
//   routine  off         held            held                   locks_leave_routine: to enabled
//
// Kept exists only in a burst (locks_begin_burst to locks_end_burst): a section's end keeps its
// locks for the next section instead of giving them back, so that a byte of the internal driver
// costs no atomic instruction. While they are kept the thread takes no other lock: the device
// thread waits for these two, and a lock it held meanwhile would never come back. Debug builds
// assert it on every FutexLock.
//
// Who owns what: this page owns the locks and the states; the processor (cpu.h) moves through
// them as CLI, STI and HLT, serving interrupts on the way (device_service.h); the I/O bus
// (io_bus.h) takes the hardware lock for a section's first access; the machine (machine.h) owns
// the devices and the table of plugged-in UARTs that a section reaches straight.

#include "platform/hardware/machine.h"
#include "platform/lines/futex_lock.h"

struct ThreadLocks {
    bool interrupts_off = false;
    bool in_burst = false;
    bool interrupt_lock_kept = false;
    bool hardware_lock_kept = false;
    // The UARTs a section reaches with no lock taken: the machine's plugged-in table while this
    // thread's section holds the hardware lock, an empty one otherwise, so that an access's one
    // load answers both questions.
    Uart8250* const* section_uarts = NO_UARTS.data();

    static constexpr std::array<Uart8250*, PORT_COUNT> NO_UARTS{};
    bool section_holds_hardware() const { return section_uarts != NO_UARTS.data(); }
};

// The calling thread's state.
inline thread_local ThreadLocks thread_locks;

inline bool locks_interrupts_enabled() {
    return !thread_locks.interrupts_off;
}

// enabled -> section, or kept -> section.
void locks_disable();
// section -> section with the hardware lock (nothing when it has it already).
void locks_take_hardware();
// section with the hardware lock -> section without it, for a slow step that may not hold it
// (a UART's line plugged in at its first touch); the next access takes it again.
void locks_put_down_hardware();
// section -> enabled, or -> kept in a burst. Returns whether the locks were given back.
bool locks_end_section();
// kept -> enabled; returns whether anything was given back.
bool locks_give_back_kept();
// enabled -> routine, with the hardware lock taken; routine -> enabled.
void locks_enter_routine();
void locks_leave_routine();
void locks_begin_burst();
// Leaves the burst; whatever is kept still has to be given back.
void locks_end_burst();
