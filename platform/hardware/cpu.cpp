#include "platform/hardware/cpu.h"

#include <array>
#include <atomic>
#include <mutex>
#include <thread>

#include "platform/fossil/fossil_functions.h"
#include "platform/fossil/int14.h"
#include "platform/lines/device_thread.h"

namespace {

constexpr std::uint8_t FOSSIL_VECTOR = fossil_fn::INTERRUPT;

// Leaked on purpose: the device thread may still deliver an interrupt while static objects are
// destroyed at exit.
struct Cpu {
    std::mutex interrupt_lock;
    std::atomic<std::thread::id> holder{};
    std::array<std::atomic<InterruptHandler>, 256> vectors{};
    Cpu() { vectors[FOSSIL_VECTOR] = int14; }
};

Cpu& cpu() {
    static Cpu* instance = new Cpu;
    return *instance;
}

bool held_here() {
    return cpu().holder.load() == std::this_thread::get_id();
}

}  // namespace

void disable_interrupts() {
    if (held_here()) return;
    cpu().interrupt_lock.lock();
    cpu().holder = std::this_thread::get_id();
}

void enable_interrupts() {
    if (!held_here()) return;
    cpu().holder = std::thread::id{};
    cpu().interrupt_lock.unlock();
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
    device_thread_wait(timeout_ms);
}

void cpu_enter_interrupt() {
    cpu().interrupt_lock.lock();
    cpu().holder = std::this_thread::get_id();
}

void cpu_leave_interrupt() {
    cpu().holder = std::thread::id{};
    cpu().interrupt_lock.unlock();
}

void cpu_reset_vectors() {
    for (auto& v : cpu().vectors)
        v = nullptr;
    cpu().vectors[FOSSIL_VECTOR] = int14;
}
