#include "platform/process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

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

}  // namespace

void process_init(int argc, char** argv) {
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

void process_claim_hangup(bool claimed) {
    hangup_claimed = claimed;
}
bool process_hangup_seen() {
    return hangup_seen;
}
int process_pending_signal() {
    return pending_signal;
}
void process_raise_for_test(int signal_number) {
    on_terminate_signal(signal_number);
}

bool run_command_interpreter() {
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
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGQUIT, SIG_DFL);
        std::signal(SIGPIPE, SIG_DFL);
        std::signal(SIGXFSZ, SIG_DFL);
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
