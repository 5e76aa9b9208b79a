#include "platform/dos/record_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/dos/dos_files.h"
#include "platform/error_stream.h"

namespace {

bool process_locks_only = false;
bool kernel_has_ofd_locks = true;

// After the first expiry, which ends the wait, the timer repeats at this pace: an expiry that
// fell just before the fcntl began would otherwise be lost and the wait unbounded.
constexpr long REPEAT_NS = 10'000'000;

// The signal of the timer that bounds a wait; its handler only interrupts the blocked fcntl. A
// real-time signal, so that it meets no other use in the program.
int wake_signal() {
    return SIGRTMIN + 1;
}

extern "C" void on_wait_timer(int) {}

void install_wake_handler() {
    static bool installed = false;
    if (installed) return;
    struct sigaction action {};
    action.sa_handler = on_wait_timer;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the wait must come back with EINTR
    sigaction(wake_signal(), &action, nullptr);
    installed = true;
}

std::int64_t monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

timespec timespec_of_ms(std::int64_t ms) {
    return timespec{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000};
}

bool use_ofd() {
    return kernel_has_ofd_locks && !process_locks_only;
}

// One attempt: 0 when granted, else the errno (EAGAIN while another owner holds it).
int lock_once(int fd, bool wait) {
    for (;;) {
        flock request{};
        request.l_type = F_WRLCK;
        request.l_whence = SEEK_SET;
        request.l_start = 0;
        request.l_len = 0;  // the whole file, however long it grows
        const bool ofd = use_ofd();
        const int command = ofd ? (wait ? F_OFD_SETLKW : F_OFD_SETLK) : (wait ? F_SETLKW : F_SETLK);
        if (fcntl(fd, command, &request) == 0) return 0;
        const int err = errno;
        if (ofd && err == EINVAL) {
            kernel_has_ofd_locks = false;  // a kernel before 3.15
            continue;
        }
        return err == EACCES ? EAGAIN : err;
    }
}

// Blocks in the kernel until the lock is granted or the time is up: a timer aimed at this thread
// interrupts the fcntl, so nothing polls.
int wait_for_lock(int fd, std::int64_t timeout_ms) {
    install_wake_handler();
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = wake_signal();
    event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
    timer_t timer{};
    if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) return errno;
    itimerspec when{};
    when.it_value = timespec_of_ms(timeout_ms);
    when.it_interval = timespec{0, REPEAT_NS};
    timer_settime(timer, 0, &when, nullptr);
    const std::int64_t deadline = monotonic_ms() + timeout_ms;
    int result = 0;
    for (;;) {
        result = lock_once(fd, true);
        // Any other signal (a hang-up, say) only interrupts the wait; the bound decides.
        if (result != EINTR) break;
        if (monotonic_ms() >= deadline) {
            result = EAGAIN;
            break;
        }
    }
    timer_delete(timer);
    return result;
}

}  // namespace

int record_lock_take(std::string_view name, std::int64_t timeout_ms, RecordLock& lock) {
    record_lock_release(lock);
    const std::string path = dos_resolve(name);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        const int err = errno;
        error_stream_line("tamble: " + path + ": cannot open the lock file: " + std::strerror(err));
        return dos_error_from_errno(err);
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        error_stream_line("tamble: " + path + ": the lock file is not a regular file");
        return dos_error::ACCESS_DENIED;
    }
    int result = lock_once(fd, false);
    if (result == EAGAIN && timeout_ms > 0) result = wait_for_lock(fd, timeout_ms);
    if (result != 0) {
        close(fd);
        if (result == EAGAIN) {
            error_stream_line("tamble: " + path +
                              ": another node has held the game files' lock for " +
                              std::to_string(timeout_ms) + " ms; giving up");
            return dos_error::LOCK_VIOLATION;
        }
        error_stream_line("tamble: " + path + ": cannot lock: " + std::strerror(result));
        return dos_error_from_errno(result);
    }
    lock.fd = fd;
    lock.granted_at = static_cast<std::int64_t>(std::time(nullptr));
    return dos_error::NONE;
}

void record_lock_release(RecordLock& lock) {
    // Closing the only descriptor of the open file releases both kinds of lock.
    if (lock.fd >= 0) close(lock.fd);
    lock.fd = -1;
}

void record_lock_use_process_locks(bool use) {
    process_locks_only = use;
}
