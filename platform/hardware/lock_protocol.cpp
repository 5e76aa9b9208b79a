#include "platform/hardware/lock_protocol.h"

#include "platform/lines/hardware_lock.h"

namespace {

// Leaked on purpose: the device thread may still deliver an interrupt while static objects are
// destroyed at exit. Taken and given back for every byte the internal driver queues.
FutexLock& interrupt_lock() {
    static FutexLock* const lock = new FutexLock;
    return *lock;
}

void set_section_holds_hardware(bool holds) {
    thread_locks.section_uarts = holds ? machine().plugged.data() : ThreadLocks::NO_UARTS.data();
}

void set_kept(bool interrupt_lock_kept, bool hardware_lock_kept) {
    thread_locks.interrupt_lock_kept = interrupt_lock_kept;
    thread_locks.hardware_lock_kept = hardware_lock_kept;
    futex_locks_forbidden = interrupt_lock_kept;
}

// The hardware lock back, if this thread holds it for a section or keeps it.
void give_back_hardware() {
    if (!thread_locks.section_holds_hardware() && !thread_locks.hardware_lock_kept) return;
    set_section_holds_hardware(false);
    thread_locks.hardware_lock_kept = false;
    hardware_mutex().unlock();
}

}  // namespace

void locks_disable() {
    ThreadLocks& t = thread_locks;
    if (t.interrupts_off) return;
    if (t.interrupt_lock_kept) {
        // The section's accesses go straight to the devices from the first.
        const bool hardware = t.hardware_lock_kept;
        set_kept(false, false);
        if (hardware) set_section_holds_hardware(true);
    } else {
        interrupt_lock().lock();
    }
    t.interrupts_off = true;
}

void locks_take_hardware() {
    if (thread_locks.section_holds_hardware()) return;
    if (thread_locks.hardware_lock_kept) {
        thread_locks.hardware_lock_kept = false;
    } else {
        hardware_mutex().lock();
    }
    set_section_holds_hardware(true);
}

void locks_put_down_hardware() {
    give_back_hardware();
}

bool locks_end_section() {
    ThreadLocks& t = thread_locks;
    if (t.in_burst) {
        // Nothing can raise a request while the hardware lock stays here, so none is missed.
        const bool hardware = t.section_holds_hardware();
        set_section_holds_hardware(false);
        t.interrupts_off = false;
        set_kept(true, hardware);
        return false;
    }
    // The hardware lock is taken after the interrupt lock, so it is given back first.
    give_back_hardware();
    t.interrupts_off = false;
    interrupt_lock().unlock();
    return true;
}

bool locks_give_back_kept() {
    if (!thread_locks.interrupt_lock_kept) return false;
    const bool hardware = thread_locks.hardware_lock_kept;
    set_kept(false, false);
    if (hardware) hardware_mutex().unlock();
    interrupt_lock().unlock();
    return true;
}

void locks_enter_routine() {
    interrupt_lock().lock();
    thread_locks.interrupts_off = true;
    locks_take_hardware();
}

void locks_leave_routine() {
    give_back_hardware();
    thread_locks.interrupts_off = false;
    interrupt_lock().unlock();
}

void locks_begin_burst() {
    thread_locks.in_burst = true;
}

void locks_end_burst() {
    thread_locks.in_burst = false;
}
