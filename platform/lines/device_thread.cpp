/*
 * Runs the loop that moves bytes between descriptors and lines. Each round lets the service work,
 * then under the hardware lock asks the lines for their next deadlines and descriptors, reports
 * changes, sleeps in poll without that lock and hands ready descriptors back to their lines. One
 * mutex serializes start and stop, while the service and the line source are atomics that may be
 * replaced during a run.
 */
#include "platform/lines/device_thread.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/lines/device_wake.h"
#include "platform/lines/hardware_lock.h"
#include "platform/lines/line.h"

namespace {

const std::vector<Line*> NO_LINES;

struct DeviceThread {
    std::mutex control;  // start and stop
    std::thread thread;
    int wake_fd = -1;
    bool running = false;  // under `control`
    std::atomic<bool> stop{false};
    std::atomic<const DeviceService*> service{nullptr};
    std::atomic<ActiveLines> lines{nullptr};
};

// Never destroyed: a thread still running at exit keeps valid state, and no joinable std::thread
// meets its destructor, which would call std::terminate.
DeviceThread& device() {
    static DeviceThread* instance = new DeviceThread;
    return *instance;
}

void run() {
    DeviceThread& d = device();
    // Signals belong to the program's own thread, where the waits look at them.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);

    std::vector<pollfd> fds;
    std::vector<Line*> watched;
    while (!d.stop) {
        const DeviceService* service = d.service.load();
        bool changed = service && service->serve();

        fds.clear();
        watched.clear();
        fds.push_back({d.wake_fd, POLLIN, 0});
        std::int64_t timeout = -1;
        {
            std::lock_guard lock(hardware_mutex());
            const std::int64_t now = real_now_ms();
            const ActiveLines active = d.lines.load();
            for (Line* line : active ? active() : NO_LINES) {
                const std::int64_t wait = line->check(now);
                // Keeps the nearest deadline; negative means none. Waits of -1, 250 and 1000 leave
                // a timeout of 250.
                if (wait >= 0 && (timeout < 0 || wait < timeout)) timeout = wait;
                // The call stands on the left so that it runs, and clears the line's flag, even
                // when an earlier line has already set changed.
                changed = line->take_changed() || changed;
                const int in = line->watch_read_fd();
                const int out = line->watch_write_fd();
                if (in < 0 && out < 0) continue;
                if (in >= 0 && in == out) {
                    fds.push_back({in, POLLIN | POLLOUT, 0});
                } else {
                    if (in >= 0) fds.push_back({in, POLLIN, 0});
                    if (out >= 0) fds.push_back({out, POLLOUT, 0});
                }
                watched.push_back(line);
            }
            if (service && service->pending()) timeout = 0;
        }
        if (changed) event_notify();
        // A kick since the last look means: look again before sleeping.
        if (device_wake_take_kick()) timeout = 0;

        // A timeout of -1 sleeps without limit, and 7200000 is cut to 3600000. Waking early is
        // harmless, since the next round works out the deadlines afresh.
        const int rc =
            poll(fds.data(), fds.size(), timeout > 3600000 ? 3600000 : static_cast<int>(timeout));
        if (rc <= 0) continue;
        // Reading resets the eventfd's counter; left unread, it would make every later poll return
        // at once.
        if (fds[0].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto n = read(d.wake_fd, &count, sizeof count);
        }
        std::lock_guard lock(hardware_mutex());
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            // The lock was free during poll, and an earlier handler may have lost the carrier or
            // filled a queue, so each line is asked again and served only if it still watches this
            // descriptor. Changes made here are reported in the next round.
            for (Line* line : watched) {
                if (fds[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL) &&
                    line->watch_read_fd() == fds[i].fd) {
                    line->on_readable();
                }
                if (fds[i].revents & (POLLOUT | POLLHUP | POLLERR | POLLNVAL) &&
                    line->watch_write_fd() == fds[i].fd) {
                    line->on_writable();
                }
            }
        }
    }
}

}  // namespace

void device_thread_start() {
    DeviceThread& d = device();
    std::lock_guard lock(d.control);
    if (d.running) return;
    event_init();  // the thread's notices need the wake-up channel to exist first
    d.wake_fd = device_wake_fd();
    // Either refusal ends the program with its reason, once the lock is let go.
    if (d.wake_fd < 0)
        throw std::system_error(errno, std::generic_category(),
                                "cannot make the device thread's wake-up descriptor");
    d.stop = false;
    d.running = true;
    // Comes before the thread exists, so that a kick sent while it is starting is remembered; a
    // failed start takes it back.
    device_wake_started();
    try {
        d.thread = std::thread([] {
            device_wake_running_on(std::this_thread::get_id());
            run();
        });
    } catch (const std::system_error& error) {
        d.running = false;
        device_wake_stopped();
        throw std::system_error(error.code(), "cannot start the device thread");
    }
}

void device_thread_set_service(const DeviceService* service) {
    device().service = service;
}

void device_thread_set_lines(ActiveLines active) {
    device().lines = active;
}

void device_thread_wait(std::int64_t timeout_ms) {
    // The lines are looked at again first, so that a hang-up noticed by a signal or a wait that
    // has run out shows before the program sleeps.
    device_thread_kick();
    event_wait(timeout_ms);
}

void device_thread_stop_at_exit() {
    if (const DeviceService* service = device().service.load()) service->release();
    device_thread_stop();
}

void device_thread_stop() {
    DeviceThread& d = device();
    std::lock_guard lock(d.control);
    if (!d.running) return;
    // Set before the wake-up, so that the woken loop sees it. Joining while holding control is
    // possible because run() never takes that mutex.
    d.stop = true;
    device_wake_now();
    if (d.thread.joinable()) d.thread.join();
    d.running = false;
    device_wake_stopped();
}
