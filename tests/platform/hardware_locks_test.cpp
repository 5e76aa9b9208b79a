// The lock protocol's states as the processor moves through them (platform/hardware/
// lock_protocol.h), and the rule that nothing else is locked while a burst keeps its locks.

#include <gtest/gtest.h>

#include "platform/hardware/cpu.h"
#include "platform/hardware/lock_protocol.h"
#include "platform/lines/hardware_lock.h"

namespace {

struct Seen {
    bool interrupts_off, interrupt_lock_kept;
    bool operator==(const Seen&) const = default;
};

Seen seen() {
    return {thread_locks.interrupts_off, thread_locks.interrupt_lock_kept};
}

TEST(HardwareLocks, SectionsAndTheBurstThatKeepsTheirLocks) {
    disable_interrupts();
    disable_interrupts();  // twice, as CLI twice
    EXPECT_EQ(seen(), (Seen{true, false}));
    enable_interrupts();
    EXPECT_EQ(seen(), (Seen{false, false}));

    cpu_begin_burst();
    disable_interrupts();
    enable_interrupts();
    EXPECT_EQ(seen(), (Seen{false, true})) << "kept between the burst's sections";
    disable_interrupts();
    EXPECT_EQ(seen(), (Seen{true, false})) << "the next section takes them over";
    enable_interrupts();
    cpu_end_burst();
    EXPECT_EQ(seen(), (Seen{false, false}));
    // Given back: another lock may be taken again.
    hardware_mutex().lock();
    hardware_mutex().unlock();
}

TEST(HardwareLocksDeathTest, NoOtherLockInsideABurst) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEBUG_DEATH(
        {
            cpu_begin_burst();
            disable_interrupts();
            enable_interrupts();
            hardware_mutex().lock();
        },
        "no other lock inside a burst");
}

}  // namespace
