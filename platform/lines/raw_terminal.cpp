#include "platform/lines/raw_terminal.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

struct Saved {
    int fd = -1;
    termios mode{};
};
constexpr int MAX_SAVED = 4;
Saved saved[MAX_SAVED];
std::atomic<int> saved_count{0};

constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction previous_actions[sizeof(CRASH_SIGNALS) / sizeof(int)];
bool crash_handlers_installed = false;

void on_crash(int signal_number) {
    raw_terminal_restore();
    for (std::size_t i = 0; i < sizeof(CRASH_SIGNALS) / sizeof(int); ++i) {
        if (CRASH_SIGNALS[i] == signal_number)
            sigaction(signal_number, &previous_actions[i], nullptr);
    }
    raise(signal_number);
}

void install_crash_handlers() {
    if (crash_handlers_installed) return;
    crash_handlers_installed = true;
    for (std::size_t i = 0; i < sizeof(CRASH_SIGNALS) / sizeof(int); ++i) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = on_crash;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_NODEFER;
        sigaction(CRASH_SIGNALS[i], &action, &previous_actions[i]);
    }
}

}  // namespace

bool raw_terminal_enter(int fd) {
    termios mode{};
    if (tcgetattr(fd, &mode) != 0) return false;
    const int count = saved_count.load();
    for (int i = 0; i < count; ++i) {
        if (saved[i].fd == fd) return true;
    }
    if (count == MAX_SAVED) return false;
    saved[count].fd = fd;
    saved[count].mode = mode;
    saved_count = count + 1;
    install_crash_handlers();

    termios raw = mode;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSANOW: keys the caller typed ahead must not be thrown away.
    tcsetattr(fd, TCSANOW, &raw);
    return true;
}

void raw_terminal_restore() {
    const int count = saved_count.load();
    for (int i = 0; i < count; ++i)
        tcsetattr(saved[i].fd, TCSANOW, &saved[i].mode);
}
