#include "platform/lines/raw_terminal.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>

#include "platform/process.h"

namespace {

struct Saved {
    int fd = -1;
    termios mode{};
    termios raw{};
};
constexpr int MAX_SAVED = 4;
Saved saved[MAX_SAVED];
std::atomic<int> saved_count{0};

}  // namespace

bool raw_terminal_enter(int fd) {
    termios mode{};
    if (tcgetattr(fd, &mode) != 0) return false;
    const int count = saved_count.load();
    for (int i = 0; i < count; ++i) {
        if (saved[i].fd == fd) return true;
    }
    if (count == MAX_SAVED) return false;
    termios raw = mode;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    saved[count].fd = fd;
    saved[count].mode = mode;
    saved[count].raw = raw;
    saved_count = count + 1;
    // After the exit chain and from the crash signals, the terminal is given back; while the
    // program is stopped too, and it is raw again when the program continues.
    process_add_restorer(raw_terminal_restore);
    process_add_stop_handlers(raw_terminal_restore, raw_terminal_reenter);
    // TCSANOW: keys the caller typed ahead must not be thrown away.
    tcsetattr(fd, TCSANOW, &raw);
    return true;
}

void raw_terminal_restore() {
    const int count = saved_count.load();
    // Newest first: a terminal entered under two descriptors ends in the mode it first had.
    for (int i = count - 1; i >= 0; --i)
        tcsetattr(saved[i].fd, TCSANOW, &saved[i].mode);
}

void raw_terminal_reenter() {
    const int count = saved_count.load();
    for (int i = 0; i < count; ++i)
        tcsetattr(saved[i].fd, TCSANOW, &saved[i].raw);
}
