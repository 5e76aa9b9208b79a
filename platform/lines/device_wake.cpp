/*
 * Carries kicks to the device thread through one eventfd and an atomic flag. Kicks count between
 * start and stop; taking the flag lets the next kick write again, and while it stays set further
 * kicks write nothing.
 */
#include "platform/lines/device_wake.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace {

struct DeviceWake {
    int fd = -1;
    std::atomic<bool> running{false};
    std::atomic<bool> kicked{false};
    std::atomic<std::thread::id> thread{};
};

// Leaked on purpose: the device thread may run until the process is gone.
DeviceWake& wake() {
    static DeviceWake* instance = new DeviceWake;
    return *instance;
}

}  // namespace

int device_wake_fd() {
    DeviceWake& w = wake();
    // Kept open across stops and starts; after a failure the next call tries again.
    if (w.fd < 0) w.fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return w.fd;
}

void device_wake_started() {
    wake().running = true;
}

void device_wake_running_on(std::thread::id thread) {
    wake().thread = thread;
}

void device_wake_stopped() {
    DeviceWake& w = wake();
    w.running = false;
    w.thread = std::thread::id{};
    w.kicked = false;
}

bool device_wake_take_kick() {
    return wake().kicked.exchange(false);
}

void device_wake_now() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = write(wake().fd, &one, sizeof one);
}

void device_thread_kick() {
    DeviceWake& w = wake();
    if (!w.running || w.thread.load() == std::this_thread::get_id()) return;
    // Ten kicks before the next take make one write: the first finds false, the others true.
    if (w.kicked.exchange(true)) return;
    device_wake_now();
}
