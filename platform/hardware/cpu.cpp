#include "platform/hardware/cpu.h"

#include <array>
#include <atomic>

#include "platform/fossil/fossil_functions.h"
#include "platform/fossil/int14.h"
#include "platform/hardware/device_service.h"
#include "platform/hardware/io_bus.h"
#include "platform/lines/device_thread.h"
#include "platform/lines/futex_lock.h"

namespace {

constexpr std::uint8_t FOSSIL_VECTOR = fossil_fn::INTERRUPT;

// Leaked on purpose: the device thread may still deliver an interrupt while static objects are
// destroyed at exit.
struct Cpu {
    // Taken and given back for every byte the internal driver queues.
    FutexLock interrupt_lock;
    std::array<std::atomic<InterruptHandler>, 256> vectors{};
    Cpu() { vectors[FOSSIL_VECTOR] = int14; }
};

// Made before main, so that finding it costs no check whether it is made yet: nothing runs
// interrupts or hooks a vector while static objects are constructed.
Cpu* const instance = new Cpu;

Cpu& cpu() {
    return *instance;
}

// The interrupt flag of the calling thread's processor: off while it holds the lock.
thread_local bool interrupts_off_here = false;

// In a burst (cpu_begin_burst), and whether this thread holds the interrupt lock with
// interrupts enabled, kept for the next section.
thread_local bool in_burst = false;
thread_local bool lock_kept = false;

bool held_here() {
    return interrupts_off_here;
}

}  // namespace

void disable_interrupts() {
    if (held_here()) return;
    if (lock_kept) {
        lock_kept = false;
        // The section's accesses go straight to the devices from the first.
        io_bus_resume_section();
    } else {
        cpu().interrupt_lock.lock();
    }
    interrupts_off_here = true;
}

namespace {

[[gnu::always_inline]] inline void enable_interrupts_serving(InterruptHandler expected) {
    if (!held_here()) return;
    // What a device raised meanwhile is served now, on this processor, as after STI: no hand-over
    // to the device thread for a byte the driver has just queued, and no second trip through the
    // locks for it either.
    cpu_serve_before_enabling(expected);
    if (in_burst) {
        // Nothing can raise a request while the hardware lock stays here, so none is missed.
        io_bus_keep_section_lock();
        interrupts_off_here = false;
        lock_kept = true;
        return;
    }
    // The hardware lock is taken after the interrupt lock, so it is given back first.
    io_bus_end_section();
    interrupts_off_here = false;
    cpu().interrupt_lock.unlock();
    // A device on the other thread may have raised a request while the locks were held here.
    if (cpu_interrupt_hinted()) cpu_take_interrupts();
}

}  // namespace

void enable_interrupts() {
    enable_interrupts_serving(nullptr);
}

void enable_interrupts_for(InterruptHandler routine) {
    enable_interrupts_serving(routine);
}

void cpu_give_back_kept_locks() {
    if (!lock_kept) return;
    lock_kept = false;
    io_bus_end_section();
    cpu().interrupt_lock.unlock();
    if (cpu_interrupt_hinted()) cpu_take_interrupts();
}

void cpu_begin_burst() {
    in_burst = true;
}

void cpu_end_burst() {
    in_burst = false;
    cpu_give_back_kept_locks();
}

void cpu_let_go() {
    in_burst = false;
    enable_interrupts();
    cpu_give_back_kept_locks();
}

bool interrupts_enabled() {
    return !held_here();
}

InterruptHandler get_vector(std::uint8_t vector) {
    return cpu().vectors[vector].load();
}

void set_vector(std::uint8_t vector, InterruptHandler handler) {
    cpu().vectors[vector] = handler;
}

void cpu_int(std::uint8_t vector, Registers& registers) {
    if (InterruptHandler handler = get_vector(vector)) handler(registers);
}

void cpu_halt(std::int64_t timeout_ms) {
    // The device thread needs both locks to make what this processor waits for happen.
    cpu_give_back_kept_locks();
    device_thread_wait(timeout_ms);
}

void cpu_enter_interrupt() {
    cpu().interrupt_lock.lock();
    interrupts_off_here = true;
}

void cpu_leave_interrupt() {
    io_bus_end_section();
    interrupts_off_here = false;
    cpu().interrupt_lock.unlock();
}

void cpu_reset_vectors() {
    for (auto& v : cpu().vectors)
        v = nullptr;
    cpu().vectors[FOSSIL_VECTOR] = int14;
}
