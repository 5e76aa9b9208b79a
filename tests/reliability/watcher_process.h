#pragma once
// `tamble --watch` run as the sysop would, on a pty of its own with libvterm as the sysop's
// terminal emulator (UTF-8, 80 x 25): what it shows is read back as text, keys are typed as the
// emulator sends them. Waits are bounded and pump the door's caller too, so neither side blocks.

#include <sys/types.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/reliability/door_process.h"

class WatcherProcess {
  public:
    // Runs `tamble ARGS` in `dir`; as `uid` when given (the tests run as root).
    WatcherProcess(const DoorDirectory& dir, const std::vector<std::string>& args,
                   const std::vector<std::string>& env = {}, uid_t uid = static_cast<uid_t>(-1));
    ~WatcherProcess();
    WatcherProcess(const WatcherProcess&) = delete;
    WatcherProcess& operator=(const WatcherProcess&) = delete;

    pid_t pid() const { return pid_; }
    const std::string& pty() const { return pty_; }
    // Row `row` (1-based) of the watcher's screen, anything outside ASCII as '?'.
    std::string row(int row) const;
    // The whole screen, rows joined by newlines.
    std::string screen() const;
    // Waits (pumping `door` when given) until `done`; false when the bound passes.
    bool wait_until(const std::function<bool()>& done, DoorProcess* door = nullptr,
                    std::chrono::milliseconds bound = std::chrono::seconds(30));
    bool wait_for_screen(const std::string& text, DoorProcess* door = nullptr);
    void type(const std::string& keys);
    // Everything it wrote, as bytes.
    const std::string& output() const { return output_; }
    // Its exit code (128 plus a signal), or -1 when the bound passed.
    int wait_exit(DoorProcess* door = nullptr);
    void kill_hard();

  private:
    void pump();
    pid_t pid_ = -1;
    int master_ = -1;
    std::string pty_;
    VTerm* vt_ = nullptr;
    VTermScreen* vscreen_ = nullptr;
    std::string output_;
    int status_ = 0;
    bool reaped_ = false;
};

// The caller's view: the bytes the caller got, drawn by a terminal emulator of 80 x 25 that
// shows the code page's glyphs, each row with anything outside ASCII as '?'.
std::vector<std::string> caller_view(const std::string& bytes);
