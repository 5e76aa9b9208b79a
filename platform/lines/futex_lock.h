#pragma once
// A mutex for locks taken several times for every byte the internal UART driver sends, nearly
// always by one thread with nobody else waiting: that way is one atomic instruction each way and
// no call into the C library. A thread that finds it held sleeps in the kernel until it is given
// back, as on any mutex. BasicLockable, so std::lock_guard takes it.

#include <atomic>
#include <cassert>

// Set while the calling thread keeps a burst's locks between two sections
// (hardware/lock_protocol.h): it may take no lock then, since the device thread waits for the
// kept ones.
inline thread_local bool futex_locks_forbidden = false;

class FutexLock {
  public:
    void lock() {
        assert(!futex_locks_forbidden && "no other lock inside a burst");
        int expected = FREE;
        if (!state_.compare_exchange_strong(expected, HELD, std::memory_order_acquire))
            lock_contended();
    }
    void unlock() {
        if (state_.exchange(FREE, std::memory_order_release) == HELD_WAITED) state_.notify_one();
    }

  private:
    static constexpr int FREE = 0;
    static constexpr int HELD = 1;
    static constexpr int HELD_WAITED = 2;  // someone may be asleep on it

    [[gnu::noinline]] void lock_contended() {
        while (state_.exchange(HELD_WAITED, std::memory_order_acquire) != FREE)
            state_.wait(HELD_WAITED, std::memory_order_relaxed);
    }

    std::atomic<int> state_{FREE};
};
