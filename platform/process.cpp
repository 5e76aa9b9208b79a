#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <system_error>

#include "platform/clock.h"
#include "platform/error_stream.h"
#include "platform/events.h"
#include "platform/speaker.h"

namespace {

std::vector<std::string> params;
ExitProc exit_proc = nullptr;
int current_exit_code = 0;
bool ending = false;
bool test_mode = false;

std::atomic<int> pending_signal{0};
std::atomic<bool> hangup_seen{false};
std::atomic<bool> hangup_claimed{false};

constexpr int MAX_RESTORERS = 8;
RestoreProc restorers[MAX_RESTORERS] = {};
std::atomic<int> restorer_count{0};

std::vector<CloseProc> closers;
void (*handover_suspend)() = nullptr;
void (*handover_resume)() = nullptr;

void run_restorers() {
    for (int i = restorer_count.load() - 1; i >= 0; --i)
        if (restorers[i]) restorers[i]();
}

// Job control: what gives the terminals back while the program is stopped, and takes them again.
constexpr int MAX_STOP_HANDLERS = 8;
RestoreProc on_stop_procs[MAX_STOP_HANDLERS] = {};
RestoreProc on_continue_procs[MAX_STOP_HANDLERS] = {};
std::atomic<int> stop_handler_count{0};
std::atomic<bool> terminals_given_back{false};

// The descriptors that were open when the program started; empty until process_init looked.
std::vector<int> inherited_descriptors;
bool inherited_known = false;

void give_terminals_back() {
    for (int i = stop_handler_count.load() - 1; i >= 0; --i)
        if (on_stop_procs[i]) on_stop_procs[i]();
    terminals_given_back = true;
}

void take_terminals_again() {
    terminals_given_back = false;
    const int count = stop_handler_count.load();
    for (int i = 0; i < count; ++i)
        if (on_continue_procs[i]) on_continue_procs[i]();
    event_notify();
}

void block_stop_signal(int how) {
    sigset_t stop_only;
    sigemptyset(&stop_only);
    sigaddset(&stop_only, SIGTSTP);
    pthread_sigmask(how, &stop_only, nullptr);
}

extern "C" void on_stop_signal(int);

void catch_stop_signal() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, &action, nullptr);
}

// A stop (SIGTSTP: kill -TSTP, or a shell's job control) gives every terminal back as it was,
// then stops as the default action would; on continuing the terminals are the program's again.
extern "C" void on_stop_signal(int) {
    const int saved_errno = errno;
    give_terminals_back();
    std::signal(SIGTSTP, SIG_DFL);
    std::raise(SIGTSTP);
    // The stop happens here; in an orphaned process group the kernel drops it instead.
    block_stop_signal(SIG_UNBLOCK);
    block_stop_signal(SIG_BLOCK);
    catch_stop_signal();
    if (terminals_given_back) take_terminals_again();
    errno = saved_errno;
}

// Also after SIGSTOP, which cannot be caught: a shell may have changed the terminal meanwhile.
extern "C" void on_continue_signal(int) {
    const int saved_errno = errno;
    take_terminals_again();
    errno = saved_errno;
}

// Descriptors 0, 1 and 2 are valid before anything is opened, so that no pipe or file of the
// program can take one of their numbers and be read as the caller or written as its output.
void secure_standard_descriptors(bool closed[3]) {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        closed[fd] = fcntl(fd, F_GETFD) == -1 && errno == EBADF;
        if (!closed[fd]) continue;
        const int null_fd = open("/dev/null", O_RDWR);
        if (null_fd >= 0 && null_fd != fd) {
            dup2(null_fd, fd);
            close(null_fd);
        }
    }
}

void note_inherited_descriptors(const bool closed[3]) {
    inherited_descriptors.clear();
    DIR* listing = opendir("/proc/self/fd");
    if (listing == nullptr) return;
    const int own = dirfd(listing);
    while (const dirent* entry = readdir(listing)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == own) continue;
        if (fd <= STDERR_FILENO && closed[fd]) continue;
        inherited_descriptors.push_back(static_cast<int>(fd));
    }
    closedir(listing);
    inherited_known = true;
}

// The child of the sysop's shell keeps its standard descriptors and nothing else: no line, socket,
// pipe or file of the door. Only async-signal-safe calls: the child of a threaded program.
void close_descriptors_from(int first) {
    if (close_range(static_cast<unsigned>(first), ~0U, 0) == 0) return;
    rlimit limit{};
    const rlim_t top = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                           ? limit.rlim_cur
                           : 65536;
    for (rlim_t fd = static_cast<rlim_t>(first); fd < top; ++fd)
        close(static_cast<int>(fd));
}

extern "C" void on_terminate_signal(int signal_number) {
    if (signal_number == SIGHUP) hangup_seen = true;
    int expected = 0;
    pending_signal.compare_exchange_strong(expected, signal_number);
    event_notify();
}

extern "C" void on_crash_signal(int signal_number) {
    run_restorers();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void install_handlers() {
    struct sigaction action {};
    action.sa_handler = on_terminate_signal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGHUP, SIGTERM, SIGINT})
        sigaction(s, &action, nullptr);
    struct sigaction crash {};
    crash.sa_handler = on_crash_signal;
    sigemptyset(&crash.sa_mask);
    crash.sa_flags = static_cast<int>(SA_RESETHAND);
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(s, &crash, nullptr);
    catch_stop_signal();
    struct sigaction resume {};
    resume.sa_handler = on_continue_signal;
    sigemptyset(&resume.sa_mask);
    sigaction(SIGCONT, &resume, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // A write beyond the file-size limit must fail with EFBIG, so that a game file's replacement
    // ends with the disk-write error and removes its temporary file; SIGXFSZ would kill the door.
    std::signal(SIGXFSZ, SIG_IGN);
}

[[noreturn]] void finish(int code) {
    for (CloseProc closer : closers)
        closer();
    speaker_close();
    run_restorers();
    // Only now is the terminal the sysop's shell again.
    error_stream_flush();
    if (test_mode) throw ProgramEnded{code};
    std::exit(code);
}

// The words of the exception in flight, for the sysop: no allocation, since memory may be what
// ran out.
const char* exception_reason() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::system_error& error) {
        return error.what();
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an unknown failure";
    }
}

// std::terminate's end: nothing can be unwound any more (an exception left a function that may
// not throw, or another thread), so the chain is skipped, but the terminal is given back and the
// reason said, with the code of a refusal rather than an abort's core dump.
[[noreturn]] void on_terminate() {
    const char* reason = std::current_exception() ? exception_reason() : "ended by std::terminate";
    run_restorers();
    for (const char* piece : {"tamble: cannot go on: ", reason, "\n"})
        [[maybe_unused]] const auto n = write(STDERR_FILENO, piece, std::strlen(piece));
    _exit(EXIT_SYSTEM_REFUSED);
}

}  // namespace

void end_program_refused(std::string_view reason) {
    error_stream_line("tamble: cannot go on: " + std::string(reason));
    end_program(EXIT_SYSTEM_REFUSED);
}

void process_run_guarded(void (*body)()) {
    try {
        body();
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        end_program_refused(exception_reason());
    }
}

void process_init(int argc, char** argv) {
    std::set_terminate(on_terminate);
    bool closed[3] = {};
    secure_standard_descriptors(closed);
    note_inherited_descriptors(closed);
    params.clear();
    for (int i = 1; i < argc; ++i)
        params.emplace_back(argv[i]);
    event_init();
    clock_init();
    speaker_init();
    install_handlers();
}

int param_count() {
    return static_cast<int>(params.size());
}

std::string param_str(int index) {
    if (index < 1 || index > param_count()) return "";
    return params[static_cast<std::size_t>(index - 1)];
}

void set_params(const std::vector<std::string>& values) {
    params = values;
}

ExitProc set_exit_proc(ExitProc handler) {
    const ExitProc previous = exit_proc;
    exit_proc = handler;
    return previous;
}

int exit_code() {
    return current_exit_code;
}

void set_exit_code(int code) {
    current_exit_code = code;
}

void end_program(int code) {
    if (ending) finish(current_exit_code);
    ending = true;
    current_exit_code = code;
    while (exit_proc) {
        const ExitProc handler = exit_proc;
        exit_proc = nullptr;
        handler();
    }
    finish(current_exit_code);
}

void process_set_test_mode(bool throw_instead_of_exit) {
    test_mode = throw_instead_of_exit;
}

void process_count_wait() {
    // A test whose input ran out would otherwise wait for ever: it ends instead, visibly.
    static long waits = 0;
    if (!test_mode) return;
    if (++waits > 20'000) {
        waits = 0;
        end_program(TEST_WAIT_EXHAUSTED);
    }
}

void process_reset() {
    exit_proc = nullptr;
    ending = false;
    current_exit_code = 0;
    pending_signal = 0;
    hangup_seen = false;
    hangup_claimed = false;
}

bool process_descriptor_inherited(int fd) {
    if (!inherited_known) return true;
    return std::find(inherited_descriptors.begin(), inherited_descriptors.end(), fd) !=
           inherited_descriptors.end();
}

void process_add_stop_handlers(RestoreProc on_stop, RestoreProc on_continue) {
    const int n = stop_handler_count.load();
    for (int i = 0; i < n; ++i)
        if (on_stop_procs[i] == on_stop && on_continue_procs[i] == on_continue) return;
    if (n >= MAX_STOP_HANDLERS) return;
    on_stop_procs[n] = on_stop;
    on_continue_procs[n] = on_continue;
    stop_handler_count = n + 1;
}

void process_add_restorer(RestoreProc restorer) {
    const int n = restorer_count.load();
    for (int i = 0; i < n; ++i)
        if (restorers[i] == restorer) return;
    if (n >= MAX_RESTORERS) return;
    restorers[n] = restorer;
    restorer_count = n + 1;
}

void process_add_closer(CloseProc closer) {
    if (closer && std::find(closers.begin(), closers.end(), closer) == closers.end())
        closers.push_back(closer);
}

void process_set_terminal_handover(void (*suspend)(), void (*resume)()) {
    handover_suspend = suspend;
    handover_resume = resume;
}

void process_check_signals() {
    if (ending) return;
    const int signal_number = pending_signal.load();
    if (signal_number == 0) return;
    if (signal_number == SIGHUP && hangup_claimed) return;  // carrier loss, seen by the line
    end_program(0);
}

void process_request_end() {
    int expected = 0;
    pending_signal.compare_exchange_strong(expected, SIGINT);
    event_notify();
}

void process_claim_hangup(bool claimed) {
    hangup_claimed = claimed;
}
bool process_hangup_seen() {
    return hangup_seen;
}
int process_pending_signal() {
    return pending_signal;
}
std::string process_signal_name(int signal_number) {
    switch (signal_number) {
        case SIGHUP:
            return "SIGHUP";
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            return "signal " + std::to_string(signal_number);
    }
}

void process_raise_for_test(int signal_number) {
    on_terminate_signal(signal_number);
}

void write_standard_output(std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a closed pipe: nobody to tell
        done += static_cast<std::size_t>(n);
    }
}

bool run_command_interpreter(int terminal_in, int terminal_out) {
    // The shell is the sysop's: on the sysop's own terminal, or not at all.
    if (terminal_in < 0 || terminal_out < 0) return false;
    const char* shell = std::getenv("COMSPEC");
    if (!shell || !*shell) shell = std::getenv("SHELL");
    if (!shell || !*shell) shell = "/bin/sh";
    if (handover_suspend) handover_suspend();
    // As system() does: the terminal's interrupt keys belong to the child while it runs.
    struct sigaction ignore {
    }, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    bool started = false;
    const pid_t child = fork();
    if (child == 0) {
        if (dup2(terminal_in, STDIN_FILENO) < 0 || dup2(terminal_out, STDOUT_FILENO) < 0 ||
            dup2(terminal_out, STDERR_FILENO) < 0)
            _exit(127);
        close_descriptors_from(STDERR_FILENO + 1);
        for (int s : {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ, SIGTSTP, SIGCONT})
            std::signal(s, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execl(shell, shell, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child > 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        started = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
    }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    if (handover_resume) handover_resume();
    return started;
}
