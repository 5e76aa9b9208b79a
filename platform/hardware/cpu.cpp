#include "platform/hardware/cpu.h"

#include "platform/hardware/device_service.h"
#include "platform/hardware/lock_protocol.h"
#include "platform/lines/device_thread.h"

void disable_interrupts() {
    locks_disable();
}

namespace {

[[gnu::always_inline]] inline void enable_interrupts_serving(InterruptHandler expected) {
    if (locks_interrupts_enabled()) return;
    // What a device raised meanwhile is served now, on this processor, as after STI: no hand-over
    // to the device thread for a byte the driver has just queued, and no second trip through the
    // locks for it either.
    cpu_serve_before_enabling(expected);
    if (locks_end_section()) cpu_take_hinted_interrupts();
}

}  // namespace

void enable_interrupts() {
    enable_interrupts_serving(nullptr);
}

void enable_interrupts_for(InterruptHandler routine) {
    enable_interrupts_serving(routine);
}

void cpu_give_back_kept_locks() {
    if (locks_give_back_kept()) cpu_take_hinted_interrupts();
}

void cpu_begin_burst() {
    locks_begin_burst();
}

void cpu_end_burst() {
    locks_end_burst();
    cpu_give_back_kept_locks();
}

bool interrupts_enabled() {
    return locks_interrupts_enabled();
}

void cpu_halt(std::int64_t timeout_ms) {
    // The device thread needs both locks to make what this processor waits for happen.
    cpu_give_back_kept_locks();
    device_thread_wait(timeout_ms);
}
