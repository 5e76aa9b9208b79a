/*
 * Starts the program on a pseudo-terminal and feeds what it writes to a libvterm emulator, so a
 * test can ask both which bytes came and what they look like on screen. Bytes move only in pump(),
 * which wait_until() calls on each turn; row() and screen() show the state as of the last pump and
 * read nothing themselves. Once the child has been waited for, reaped_ keeps its pid from being
 * signalled or waited for again.
 */
#include "tests/reliability/watcher_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "platform/cp437.h"
#include "tests/support/test_paths.h"

namespace {
constexpr int ROWS = 25, COLUMNS = 80;

// Gives one character per cell, so an index in the string is a column. Rows count from 1 here and
// from 0 in libvterm: row 25 reads its row 24. An empty cell holds 0 and becomes a space.
std::string row_of(VTermScreen* vscreen, int row) {
    std::string text;
    for (int column = 0; column < COLUMNS; ++column) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(vscreen, VTermPos{row - 1, column}, &cell);
        const std::uint32_t c = cell.chars[0];
        text += c == 0 ? ' ' : (c >= 32 && c < 127 ? static_cast<char>(c) : '?');
    }
    return text;
}
}  // namespace

WatcherProcess::WatcherProcess(const DoorDirectory& dir, const std::vector<std::string>& args,
                               const std::vector<std::string>& env, uid_t uid) {
    winsize size{};
    size.ws_row = ROWS;
    size.ws_col = COLUMNS;
    char name[256] = {};
    const std::string binary = tamble_program().string();
    pid_ = forkpty(&master_, name, nullptr, &size);
    if (pid_ == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(127);
        // The group changes first: once setuid has given up root, setgid would be refused.
        if (uid != static_cast<uid_t>(-1) && (setgid(uid) != 0 || setuid(uid) != 0)) _exit(126);
        std::vector<std::string> settings = {"TERM=xterm", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin"};
        settings.insert(settings.end(), env.begin(), env.end());
        // These pointers lead into the strings of `settings`, so they are taken only after the
        // last insert, which may move the strings.
        std::vector<char*> envp;
        for (std::string& setting : settings)
            envp.push_back(setting.data());
        envp.push_back(nullptr);
        std::vector<std::string> words = {binary};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        execve(binary.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    pty_ = name;
    // Without O_NONBLOCK the read loop in pump() would hang as soon as the program fell silent.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    vt_ = vterm_new(ROWS, COLUMNS);
    vterm_set_utf8(vt_, 1);
    vscreen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(vscreen_, 1);
    vterm_screen_reset(vscreen_, 1);
}

WatcherProcess::~WatcherProcess() {
    if (!reaped_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
    if (master_ >= 0) close(master_);
    if (vt_ != nullptr) vterm_free(vt_);
}

void WatcherProcess::pump() {
    char buffer[65536];
    ssize_t n;
    while ((n = read(master_, buffer, sizeof buffer)) > 0) {
        vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
        output_.append(buffer, static_cast<std::size_t>(n));
    }
    // The emulator's answers (cursor reports and the like) go back to the program.
    char answer[256];
    const std::size_t length = vterm_output_read(vt_, answer, sizeof answer);
    if (length > 0 && write(master_, answer, length) < 0) {
    }
}

std::string WatcherProcess::row(int row) const {
    return row_of(vscreen_, row);
}

std::string WatcherProcess::screen() const {
    std::string all;
    for (int r = 1; r <= ROWS; ++r)
        all += row(r) + "\n";
    return all;
}

bool WatcherProcess::wait_until(const std::function<bool()>& done, DoorProcess* door,
                                std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        pump();
        if (door != nullptr) door->read_available();
        // Tested before the deadline, so a condition met on the last turn still counts.
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        pollfd watch{master_, POLLIN, 0};
        // Output wakes this early; otherwise 10 ms pass at most, so the door is still read and
        // `done` asked again while the watcher is silent.
        poll(&watch, 1, 10);
    }
}

bool WatcherProcess::wait_for_screen(const std::string& text, DoorProcess* door) {
    return wait_until([&] { return screen().find(text) != std::string::npos; }, door);
}

void WatcherProcess::type(const std::string& keys) {
    if (write(master_, keys.data(), keys.size()) < 0) {
    }
}

int WatcherProcess::wait_exit(DoorProcess* door) {
    if (!reaped_) {
        wait_until(
            [&] {
                // WNOHANG lets the pumping go on, since a program blocked on a full terminal could
                // never exit.
                if (waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
                return reaped_;
            },
            door);
    }
    if (!reaped_) return -1;
    // Collects what was written between the last pump and the exit.
    pump();
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
}

void WatcherProcess::kill_hard() {
    // Waits without a bound, so the process is gone on return; after SIGKILL (9) wait_exit() gives
    // 128 + 9 = 137.
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
    reaped_ = true;
}

std::vector<std::string> caller_view(const std::string& bytes) {
    // A terminal of the caller's code page: the bytes above ASCII are its glyphs.
    std::string utf8;
    for (const char c : bytes) {
        const auto code = static_cast<std::uint8_t>(c);
        if (code < 0x80) {
            utf8 += c;
        } else {
            // The emulator reads UTF-8, where a lone high byte is malformed: 0xC4 goes in as
            // U+2500, fills one cell and reads back as '?'.
            utf8_append(utf8, cp437_to_unicode(code));
        }
    }
    VTerm* vt = vterm_new(ROWS, COLUMNS);
    vterm_set_utf8(vt, 1);
    VTermScreen* vscreen = vterm_obtain_screen(vt);
    vterm_screen_reset(vscreen, 1);
    vterm_input_write(vt, utf8.data(), utf8.size());
    std::vector<std::string> rows;
    for (int r = 1; r <= ROWS; ++r)
        rows.push_back(row_of(vscreen, r));
    vterm_free(vt);
    return rows;
}
