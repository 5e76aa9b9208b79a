#include "platform/dos/record_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/owned_links.h"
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

// Whether somebody holds a read lock on the file. No node ever takes one (a node's lock is
// exclusive), so such a holder is a user who may read the lock file, not another node at work:
// waiting for it would only keep the caller waiting for nothing.
bool held_by_a_reader(int fd) {
    flock probe{};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
    const int command = use_ofd() ? F_OFD_GETLK : F_GETLK;
    if (fcntl(fd, command, &probe) != 0) return false;
    return probe.l_type == F_RDLCK;
}

// The umask, read where the kernel shows it: setting it to read it back would race with any
// other thread creating a file meanwhile.
mode_t process_umask() {
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found) return static_cast<mode_t>(mask);
    }
    return 022;  // the usual one, where the kernel does not show it
}

// The lock file's mode: a user who may lock it may hold up every node, so only those who may also
// write the game files (created 0666 less the umask, as every game file is) may open it at all.
// Each class has read and write together, or nothing.
mode_t lock_file_mode() {
    const mode_t writable = 0666 & ~process_umask() & 0222;
    return writable | (writable << 1);
}

// A lock file made with a mode that lets some class read it without writing it (by a version
// that made it 0644, or by hand) is mended when it is ours; one of another user's stays as it is.
void close_read_only_classes(int fd, const struct stat& st) {
    const mode_t write_bits = st.st_mode & 0222;
    const mode_t readable_only = st.st_mode & 0444 & ~(write_bits << 1);
    if (readable_only != 0 && st.st_uid == geteuid())
        fchmod(fd, st.st_mode & 07777 & ~readable_only);
}

}  // namespace

int record_lock_take(std::string_view name, std::int64_t timeout_ms, RecordLock& lock) {
    record_lock_release(lock);
    const std::string path = dos_resolve(name);
    const int fd = open_for_writing(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                                    lock_file_mode());
    if (fd < 0) {
        const int err = errno;
        error_stream_line("tamble: " + path + ": cannot open the lock file: " +
                          (err == EACCES ? PLANTED_LINK_REASON : std::strerror(err)));
        return dos_error_from_errno(err);
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        error_stream_line("tamble: " + path + ": the lock file is not a regular file");
        return dos_error::ACCESS_DENIED;
    }
    close_read_only_classes(fd, st);
    int result = lock_once(fd, false);
    if (result == EAGAIN && held_by_a_reader(fd)) {
        close(fd);
        error_stream_line("tamble: " + path +
                          ": a read lock holds the game files' lock, which no node takes: a user "
                          "who may read the lock file holds it up; giving up at once");
        return dos_error::LOCK_VIOLATION;
    }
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
