#include "platform/events.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include "platform/clock.h"
#include "platform/process.h"

namespace {

int wake_pipe[2] = {-1, -1};
std::vector<int> watched;
// The watched descriptors the last poll found ready, until their owners take the news.
std::vector<int> ready_fds;
std::vector<WaitHook> wait_hooks;

void ensure_pipe() {
    if (wake_pipe[0] >= 0) return;
    // Close-on-exec from the start: no child may inherit it, even one forked meanwhile.
    if (pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        wake_pipe[0] = wake_pipe[1] = -1;
        // Without it no signal could end a wait: the program cannot run.
        throw std::system_error(errno, std::generic_category(), "cannot make the wake-up pipe");
    }
}

void drain_pipe() {
    char buffer[64];
    // Reads until the pipe is empty, so many notifications cost one wake-up.
    while (read(wake_pipe[0], buffer, sizeof buffer) > 0) {
    }
}

int poll_timeout(std::int64_t timeout_ms) {
    if (timeout_ms < 0) return -1;
    // The cap also keeps the value within an int; a longer wait returns early, so callers check
    // their own deadline.
    return static_cast<int>(std::min<std::int64_t>(clock_real_ms(timeout_ms), 60'000));
}

}  // namespace

void event_wait(std::int64_t timeout_ms) {
    ensure_pipe();
    process_check_signals();
    process_count_wait();
    event_run_wait_hooks();
    std::vector<pollfd> fds;
    fds.push_back({wake_pipe[0], POLLIN, 0});
    for (int fd : watched)
        fds.push_back({fd, POLLIN, 0});
    const int ready = poll(fds.data(), fds.size(), poll_timeout(timeout_ms));
    if (ready > 0) {
        if (fds[0].revents) drain_pipe();
        for (std::size_t i = 1; i < fds.size(); ++i)
            if (fds[i].revents != 0 &&
                std::find(ready_fds.begin(), ready_fds.end(), fds[i].fd) == ready_fds.end())
                ready_fds.push_back(fds[i].fd);
        // A descriptor that hung up would wake every wait from now on; its owner finds out from
        // its own reads, so it is no longer watched here.
        for (std::size_t i = 1; i < fds.size(); ++i)
            if (fds[i].revents & (POLLHUP | POLLERR | POLLNVAL)) event_unwatch_fd(fds[i].fd);
    }
    process_check_signals();
}

void event_notify() {
    if (wake_pipe[1] < 0) return;
    const int saved_errno = errno;
    const char byte = 1;
    // A full pipe refuses the byte, but those already in it wake the sleeper.
    [[maybe_unused]] const ssize_t n = write(wake_pipe[1], &byte, 1);
    errno = saved_errno;
}

void event_watch_fd(int fd) {
    if (fd < 0 || std::find(watched.begin(), watched.end(), fd) != watched.end()) return;
    watched.push_back(fd);
}

void event_unwatch_fd(int fd) {
    std::erase(watched, fd);
}

bool event_take_ready(int fd) {
    return std::erase(ready_fds, fd) != 0;
}

void event_forget_fd(int fd) {
    std::erase(watched, fd);
    std::erase(ready_fds, fd);
}

void event_init() {
    ensure_pipe();
}

void event_add_wait_hook(WaitHook hook) {
    if (hook && std::find(wait_hooks.begin(), wait_hooks.end(), hook) == wait_hooks.end())
        wait_hooks.push_back(hook);
}

void event_run_wait_hooks() {
    for (WaitHook hook : wait_hooks)
        hook();
}
