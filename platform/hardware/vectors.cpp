#include "platform/hardware/vectors.h"

#include <array>
#include <atomic>

#include "platform/fossil/fossil_functions.h"
#include "platform/fossil/int14.h"

namespace {

constexpr std::uint8_t FOSSIL_VECTOR = fossil_fn::INTERRUPT;

// Leaked on purpose: the device thread may still deliver an interrupt while static objects are
// destroyed at exit.
struct VectorTable {
    std::array<std::atomic<InterruptHandler>, 256> vectors{};
    VectorTable() { vectors[FOSSIL_VECTOR] = int14; }
};

// Made before main, so that finding it costs no check whether it is made yet: nothing runs
// interrupts or hooks a vector while static objects are constructed.
VectorTable* const table = new VectorTable;

}  // namespace

InterruptHandler get_vector(std::uint8_t vector) {
    return table->vectors[vector].load();
}

void set_vector(std::uint8_t vector, InterruptHandler handler) {
    table->vectors[vector] = handler;
}

void cpu_int(std::uint8_t vector, Registers& registers) {
    if (InterruptHandler handler = get_vector(vector)) handler(registers);
}

void cpu_reset_vectors() {
    for (auto& v : table->vectors)
        v = nullptr;
    table->vectors[FOSSIL_VECTOR] = int14;
}
