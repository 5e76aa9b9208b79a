/*
 * Runs the door program as a child process in a scratch directory and lets a test play the caller,
 * the sysop or a host from the far end of a socket or pty. A DoorDirectory comes first and should
 * outlive the process, since its destructor deletes the files. The DoorProcess constructor
 * prepares lines, ownership and environment, then forks and executes the program. Waiting is done
 * in short polling rounds: read_available() moves what has arrived into string buffers, and
 * running() notices and reaps the ended child. The fields reaped_ and status_ record that end, so
 * later calls do not wait for or signal a pid already given up.
 */
#include "tests/reliability/door_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/reliability/child_process.h"
#include "tests/support/test_paths.h"
#include "tests/support/whole_file.h"

namespace fs = std::filesystem;

// Builds eight CRLF-ended lines: the cash, the plays per day, then six fixed values. The defaults
// give 500, 3, 100, 200 and so on up to 600.
std::string settings_file(int starting_cash, int plays_per_day) {
    std::string text =
        std::to_string(starting_cash) + "\r\n" + std::to_string(plays_per_day) + "\r\n";
    for (int value : {100, 200, 300, 400, 500, 600})
        text += std::to_string(value) + "\r\n";
    return text;
}

DoorDirectory::DoorDirectory() {
    // This must be a writable array, because mkdtemp replaces the XXXXXX in place with the name it
    // has chosen.
    char templ[] = "/tmp/tamble-reliability-XXXXXX";
    path_ = mkdtemp(templ);
    // mkdtemp makes the directory with mode 0700; this lets other users list and enter it as well,
    // though not write to it.
    chmod(path_.c_str(), 0755);
    for (const auto& entry : fs::directory_iterator(source_dir() / "data")) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".ANS") || name.ends_with(".DOC"))
            fs::copy_file(entry.path(), fs::path(path_) / name);
    }
    write("TAMBLE.CFG", settings_file());
    write("TAMBLE.CTL", "BBSTYPE LOCAL\r\nSYSOPFIRST JORVA\r\nSYSOPLAST MELKE\r\n");
}

DoorDirectory::~DoorDirectory() {
    std::error_code ignored;
    // A test may have taken write permission off the directory, which would stop its entries from
    // being unlinked, so the owner's rights are put back first. The error_code overloads keep a
    // failed clean-up from throwing out of the destructor.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

void DoorDirectory::write(const std::string& name, const std::string& contents) const {
    // The temporary stream is closed at the end of this statement, so the contents have been
    // handed to the kernel before write() returns and a door started next can read them.
    std::ofstream(file(name), std::ios::binary | std::ios::trunc) << contents;
}

std::string DoorDirectory::read(const std::string& name) const {
    return read_whole_file(file(name));
}

bool DoorDirectory::exists(const std::string& name) const {
    return fs::exists(file(name));
}

std::vector<std::string> DoorDirectory::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) {
        const std::string name = entry.path().filename().string();
        if (name != "TAMBLE.LOG" && name != "TAMBLE.LCK") names.push_back(name);
    }
    // directory_iterator gives no particular order, so sorting is what lets two listings be
    // compared directly.
    std::sort(names.begin(), names.end());
    return names;
}

void DoorDirectory::remote_setup(const std::string& first_name, const std::string& last_name,
                                 bool fossil, int minutes_left) const {
    std::string control =
        "BBSTYPE DOORSYS\r\nSYSOPFIRST JORVA\r\nSYSOPLAST MELKE\r\n"
        "BBSNAME The Reliability BBS\r\nCOMPORT 1\r\nSTATUS ON\r\n";
    if (!fossil) control += "INTERNAL\r\n";
    // Replaces the local-logon control file that the constructor wrote; none of its old lines
    // remain.
    write("TAMBLE.CTL", control);
    write("DOOR.SYS", door_sys(first_name + " " + last_name, minutes_left));
}

std::string door_sys(const std::string& caller_name, int minutes_left) {
    // DOOR.SYS is read by line position, so entries may not be added or dropped: the caller's name
    // has to stay the 10th line, the minutes left the 19th and the graphics mode the 20th.
    const std::string lines[20] = {"COM1:",
                                   "19200",
                                   "8",
                                   "1",
                                   "19200",
                                   "Y",
                                   "Y",
                                   "Y",
                                   "Y",
                                   caller_name,
                                   "Here",
                                   "555",
                                   "555",
                                   "x",
                                   "100",
                                   "1",
                                   "01/01/26",
                                   "3600",
                                   std::to_string(minutes_left),
                                   "GR"};
    std::string drop;
    for (const std::string& line : lines)
        drop += line + "\r\n";
    return drop;
}

namespace {

// Replaces each occurrence of `name`: "{pty},telnet" with the value "/dev/pts/7" becomes
// "/dev/pts/7,telnet". The search resumes at the start of the inserted value, so `value` must not
// contain `name`, or the loop would not end.
std::string replaced(std::string text, const std::string& name, const std::string& value) {
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at))
        text.replace(at, name.size(), value);
    return text;
}

// A pty of 80 x 25 whose master the test keeps; its device path in `path`.
int open_pty(std::string& path) {
    // O_NOCTTY keeps the pty from becoming the test's own controlling terminal, and O_CLOEXEC
    // keeps the master out of the executed door. The slave can be opened only after grantpt and
    // unlockpt.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::abort();
    path = ptsname(master);
    // winsize takes rows before columns, hence 25 and then 80.
    const winsize size{25, 80, 0, 0};
    ioctl(master, TIOCSWINSZ, &size);
    return master;
}

}  // namespace

DoorProcess::DoorProcess(const DoorDirectory& dir, const DoorOptions& options) {
    // 0 means that the door keeps the test's user. Only root can switch, so both options are
    // ignored otherwise; as root, `user` wins over `unprivileged`, so user 1234 with unprivileged
    // set gives 1234.
    const uid_t door_user = geteuid() != 0         ? 0
                            : options.user != 0    ? options.user
                            : options.unprivileged ? NOBODY
                                                   : 0;
    int pair[2] = {-1, -1};
    const bool socket_caller = options.caller && !options.caller_on_stdio_pty;
    if (socket_caller && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        std::abort();
    if (options.caller_on_stdio_pty) {
        caller_ = open_pty(caller_pty_path_);
        // The pty is used through plain read and write, which have no per-call MSG_DONTWAIT, so
        // the descriptor itself is made non-blocking.
        fcntl(caller_, F_SETFL, fcntl(caller_, F_GETFL) | O_NONBLOCK);
        // The test holds the slave open too. Its settings can then still be read after the door
        // has ended, and the master does not report a hang-up merely because the door closed its
        // copies.
        caller_slave_ = open(caller_pty_path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        tcgetattr(caller_slave_, &caller_before_);
        caller_is_pty_ = true;
        if (door_user != 0) chown(caller_pty_path_.c_str(), door_user, door_user);
    }
    // A door_user other than 0 implies that the test runs as root, which these ownership changes
    // need. Owning the directory is what lets the door create and rename files in it.
    if (door_user != 0) {
        chown(dir.path().c_str(), door_user, door_user);
        for (const std::string& name : dir.entries())
            chown(dir.file(name).c_str(), door_user, door_user);
    }
    std::string console_path;
    if (options.console) {
        console_master_ = open_pty(console_path);
        console_path_ = console_path;
        console_slave_ = open(console_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        tcgetattr(console_slave_, &console_before_);
        if (door_user != 0) chown(console_path.c_str(), door_user, door_user);
    }
    if (options.host_pty) {
        host_master_ = open_pty(host_path_);
        host_slave_ = open(host_path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        // The caller's own terminal echoes; the relay's pty does not.
        tcgetattr(host_slave_, &host_before_);
        // The changed flags are kept in host_before_, so host_settings_before() returns what the
        // door started with, not the pty's defaults.
        host_before_.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(host_slave_, TCSANOW, &host_before_);
    }
    // This list is the door's whole environment: apart from ASAN_OPTIONS, the test's own variables
    // are not passed on. For the console an explicit console_setting wins over the console's pty,
    // and "off" is the fallback.
    std::vector<std::string> env = {
        "TAMBLE_CLOCK_RATE=" + std::to_string(options.clock_rate),
        "TAMBLE_CLOCK_START=" + options.clock_start,
        "TAMBLE_CONSOLE=" +
            (!options.console_setting.empty()
                 ? replaced(replaced(options.console_setting, "{console}", console_path), "{pty}",
                            caller_pty_path_)
             : options.console ? console_path
                               : std::string("off")),
        "PATH=/usr/bin:/bin",
        std::string("TERM=") +
            (options.console || options.caller_on_stdio_pty || options.host_pty ? "xterm" : "dumb"),
    };
    // An explicit com1 wins, then descriptor 3 for a caller, then "none". A caller with telnet
    // gives "TAMBLE_COM1=fd:3,telnet".
    if (options.name_com1) {
        env.push_back("TAMBLE_COM1=" +
                      (!options.com1.empty() ? replaced(options.com1, "{pty}", caller_pty_path_)
                       : options.caller ? std::string("fd:3") + (options.telnet ? ",telnet" : "")
                                        : std::string("none")));
    }
    // A test's own sanitizer options join the inherited ones rather than hide behind them.
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    for (const std::string& setting : options.env) {
        if (!setting.starts_with("ASAN_OPTIONS=")) {
            env.push_back(setting);
        } else {
            // 13 is the length of "ASAN_OPTIONS=". An inherited "a=1" and a test's
            // "ASAN_OPTIONS=b=2" join into "a=1:b=2".
            asan += (asan.empty() ? "" : ":") + setting.substr(13);
        }
    }
    if (!asan.empty()) env.push_back("ASAN_OPTIONS=" + asan);
    const std::string binary = tamble_program().string();
    if (socket_caller) {
        // caller_send() works on caller_, so the test's end is lent to it for the type-ahead. The
        // bytes wait in the socket's buffer until the door reads them.
        caller_ = pair[0];
        start_with_type_ahead(options.type_ahead);
        caller_ = -1;
    } else if (caller_is_pty_) {
        start_with_type_ahead(options.type_ahead);
    }

    // The child leaves through _exit, so the test's exit handlers and buffered output do not run
    // twice. Code 126 marks a failed set-up step; 127 a failed chdir or execve.
    pid_ = fork();
    if (pid_ == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(127);
        if (options.caller_on_stdio_pty) {
            // Opened after setsid, without O_NOCTTY, the pty becomes the controlling terminal.
            if (options.controlling_pty ? setsid() < 0 : setpgid(0, 0) != 0) _exit(126);
            const int pty =
                open(caller_pty_path_.c_str(), O_RDWR | (options.controlling_pty ? 0 : O_NOCTTY));
            if (pty < 0) _exit(126);
            // The open may itself have returned one of the descriptors 0 to 3, so it is skipped
            // here and closed below only when it lies above them.
            for (int fd = 0; fd <= 3; ++fd)
                if (pty != fd) dup2(pty, fd);
            if (pty > 3) close(pty);
        } else {
            const int null_fd = open("/dev/null", O_RDWR);
            dup2(null_fd, 0);
            dup2(null_fd, 1);
            dup2(null_fd, 2);
            if (options.caller) dup2(pair[1], 3);  // dup2 clears close-on-exec on the copy
        }
        if (options.host_pty) {
            // setsid fails for a process that already leads a group. Both forms of
            // caller_on_stdio_pty make the child such a leader, so combining that option with
            // host_pty ends in 126.
            if (setsid() < 0) _exit(126);
            const int pty = open(host_path_.c_str(), O_RDWR);
            if (pty < 0) _exit(126);
            for (int fd = 0; fd <= 2; ++fd)
                dup2(pty, fd);
            if (pty > 3) close(pty);
        }
        if (!options.error_file.empty()) {
            // This comes after chdir, so a relative name falls in the door's directory, and before
            // the change of user, so the file is opened with the test's rights. It replaces
            // whatever descriptor 2 was given above.
            const int error_fd = open(options.error_file.c_str(), O_WRONLY | O_CREAT, 0644);
            if (error_fd >= 0 && error_fd != 2) {
                dup2(error_fd, 2);
                close(error_fd);
            }
        }
        // Closed only after the opens above, since an open takes the lowest free number and would
        // have landed on 0.
        if (options.stdin_closed) close(0);
        // Nothing of the test's own beyond what the door is meant to have.
        close_range(options.caller || options.caller_on_stdio_pty ? 4 : 3, ~0U, 0);
        if (door_user != 0) {
            // The group goes first: once setuid has given up root, the process may no longer
            // change its group.
            if (setgid(door_user) != 0 || setuid(door_user) != 0) _exit(126);
        }
        if (options.file_size_limit != 0) {
            const rlimit limit{options.file_size_limit, options.file_size_limit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // Limits are set last, so they do not hamper the set-up steps above. An unprivileged child
        // cannot raise a hard limit, so asking for more than it inherited ends in 126.
        for (const auto& [resource, value] : options.limits) {
            const rlimit limit{value, value};
            if (setrlimit(static_cast<__rlimit_resource_t>(resource), &limit) != 0) _exit(126);
        }
        // execve wants null-terminated arrays of char pointers. They point into `binary`,
        // `options` and `env`, which must stay unchanged until the call.
        std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
        for (const std::string& arg : options.args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& setting : env)
            envp.push_back(const_cast<char*>(setting.c_str()));
        envp.push_back(nullptr);
        execve(binary.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    if (socket_caller) {
        // The test must drop its copy of the door's end, or the socket would stay open after the
        // door ended and the caller would never see end of file.
        close(pair[1]);
        caller_ = pair[0];
    }
}

void DoorProcess::start_with_type_ahead(const std::string& keys) {
    // The type-ahead must fit into the line in a single send, because no door is running yet to
    // drain it; a partial send aborts the test.
    if (!keys.empty() && caller_send(keys.data(), keys.size()) != static_cast<long>(keys.size()))
        std::abort();
}

long DoorProcess::caller_send(const char* bytes, std::size_t size) {
    if (caller_is_pty_) return write(caller_, bytes, size);
    // A full socket gives EAGAIN instead of blocking, and a closed one gives an error instead of a
    // SIGPIPE that would kill the test.
    return send(caller_, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL);
}

long DoorProcess::caller_receive(char* buffer, std::size_t size) {
    if (caller_is_pty_) return read(caller_, buffer, size);
    return recv(caller_, buffer, size, MSG_DONTWAIT);
}

termios DoorProcess::caller_settings() const {
    termios now{};
    if (caller_slave_ >= 0) tcgetattr(caller_slave_, &now);
    return now;
}

DoorProcess::~DoorProcess() {
    if (caller_ >= 0) close(caller_);
    if (caller_slave_ >= 0) close(caller_slave_);
    if (console_master_ >= 0) close(console_master_);
    if (console_slave_ >= 0) close(console_slave_);
    if (host_master_ >= 0) close(host_master_);
    if (host_slave_ >= 0) close(host_slave_);
    // The pid_ check matters if fork failed: kill with -1 would signal every process the test may
    // reach. Waiting after the kill leaves no zombie behind.
    if (!reaped_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
}

void DoorProcess::read_available() {
    char buffer[65536];
    // The console's paint is read and dropped, so that the door never blocks on its terminal.
    if (console_master_ >= 0) {
        // The console and host masters are in blocking mode, so each read follows a zero-timeout
        // poll that reported data. The bytes are kept in console_output_ for the test to inspect.
        pollfd watch{console_master_, POLLIN, 0};
        for (ssize_t n = 0; poll(&watch, 1, 0) > 0 && (watch.revents & POLLIN) &&
                            (n = read(console_master_, buffer, sizeof buffer)) > 0;)
            console_output_.append(buffer, static_cast<std::size_t>(n));
    }
    if (host_master_ >= 0) {
        pollfd watch{host_master_, POLLIN, 0};
        for (ssize_t n = 0; poll(&watch, 1, 0) > 0 && (watch.revents & POLLIN) &&
                            (n = read(host_master_, buffer, sizeof buffer)) > 0;)
            host_output_.append(buffer, static_cast<std::size_t>(n));
    }
    if (caller_ < 0) return;
    for (;;) {
        const long n = caller_receive(buffer, sizeof buffer);
        // End of file, an empty line and an error all stop the reading alike; whether the door has
        // ended is left to running().
        if (n <= 0) return;
        output_.append(buffer, static_cast<std::size_t>(n));
    }
}

// The kernel's peak (ru_maxrss) would count the forked test before the exec; the door's own
// high-water mark is read while it runs, once its first byte has shown that it is the door.
void DoorProcess::sample_memory() {
    if (output_.empty()) return;
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    // "VmHWM:" is six characters long; atol skips the blanks after it and stops at the unit, so
    // "VmHWM:   5120 kB" gives 5120.
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            peak_rss_kib_ = std::max(peak_rss_kib_, std::atol(line.c_str() + 6));
}

bool DoorProcess::running() {
    if (reaped_) return false;
    // Sampled before waitpid, because reaping the child removes its /proc entry. A child that is
    // merely stopped still counts as running, as WUNTRACED is not given.
    sample_memory();
    if (waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
    return !reaped_;
}

bool DoorProcess::wait_until(const std::function<bool(const std::string&)>& done,
                             std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        read_available();
        if (done(output_)) return true;
        if (!running()) {
            // The door may have written between the read above and its end, so the output is read
            // and judged once more.
            read_available();
            return done(output_);
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pollfd watch{caller_, POLLIN, 0};
        // The wait is capped at 20 ms because neither the door's end nor console output is sure to
        // wake this poll. After a hang-up the count is 0 and the call is a plain sleep.
        poll(&watch, caller_ >= 0 ? 1 : 0, 20);
    }
}

void DoorProcess::sysop_types(const std::string& keys) {
    if (console_master_ >= 0 && write(console_master_, keys.data(), keys.size()) < 0) {
    }
}

// The keys pass through the terminal's line discipline, so while ISIG is set an interrupt
// character becomes a signal to the foreground process group instead of input.
void DoorProcess::host_types(const std::string& keys) {
    if (host_master_ >= 0 && write(host_master_, keys.data(), keys.size()) < 0) {
    }
}

termios DoorProcess::host_settings() const {
    termios now{};
    if (host_slave_ >= 0) tcgetattr(host_slave_, &now);
    return now;
}

termios DoorProcess::console_settings() const {
    termios now{};
    if (console_slave_ >= 0) tcgetattr(console_slave_, &now);
    return now;
}

// Compared field by field, since termios also holds members that are not part of this test, such
// as the line discipline.
bool same_terminal_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::equal(std::begin(a.c_cc), std::end(a.c_cc), b.c_cc);
}

bool DoorProcess::wait_for(const std::string& text, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        read_available();
        // seen_ marks the end of the last match. With output "Name? Name?", the first wait for
        // "Name?" moves it to 5 and the second to 11. A failed wait leaves it alone, and text
        // split over two reads is still found because output_ is searched as a whole.
        const std::size_t found = output_.find(text, seen_);
        if (found != std::string::npos) {
            seen_ = found + text.size();
            return true;
        }
        if (!running()) {
            read_available();
            const std::size_t last = output_.find(text, seen_);
            if (last == std::string::npos) return false;
            seen_ = last + text.size();
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pollfd watch{caller_, POLLIN, 0};
        poll(&watch, caller_ >= 0 ? 1 : 0, 20);
    }
}

void DoorProcess::type(const std::string& keys) {
    if (caller_ < 0) return;
    std::size_t done = 0;
    while (done < keys.size()) {
        const long n = caller_send(keys.data() + done, keys.size() - done);
        if (n >= 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return;  // the door has closed the line
        // The door may be blocked writing to a full line and so not reading keys; draining its
        // output frees it. errno has to be tested before this call, which can overwrite it.
        read_available();
        if (!running()) return;
        pollfd watch{caller_, POLLIN | POLLOUT, 0};
        poll(&watch, 1, 10);
    }
}

// Only POLLOUT is watched and output stays in the line, so a door that stops reading while its own
// output is stuck shows up as a count below keys.size(). The count is what the line accepted, not
// what the door has read.
std::size_t DoorProcess::type_without_reading(const std::string& keys,
                                              std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::size_t done = 0;
    while (caller_ >= 0 && done < keys.size() && std::chrono::steady_clock::now() < deadline) {
        const long n = caller_send(keys.data() + done, keys.size() - done);
        if (n >= 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) break;
        if (!running()) break;
        pollfd watch{caller_, POLLOUT, 0};
        poll(&watch, 1, 10);
    }
    return done;
}

void DoorProcess::hang_up() {
    if (caller_ >= 0) close(caller_);
    // With -1 the other caller methods and the destructor leave the closed descriptor alone.
    // Output not yet read is lost; output_ keeps what was.
    caller_ = -1;
}

void DoorProcess::signal(int number) {
    // After reaping, the system may give the same pid to another process, so it is no longer
    // signalled.
    if (!reaped_) kill(pid_, number);
}

int DoorProcess::wait_exit(std::chrono::milliseconds bound, bool read_meanwhile) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (running()) {
        if (read_meanwhile) read_available();
        if (std::chrono::steady_clock::now() >= deadline) {
            // Reaped here with a blocking wait and marked so, which keeps the destructor from
            // signalling the pid again.
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
            reaped_ = true;
            return -1;
        }
        pollfd watch{caller_, POLLIN, 0};
        // Without read_meanwhile the caller's line is not watched, since unread output would make
        // poll return at once and the loop spin; it sleeps 10 ms instead.
        poll(&watch, caller_ >= 0 && read_meanwhile ? 1 : 0, 10);
    }
    // What the door wrote just before it ended is still in the line; a test reads it after this.
    if (read_meanwhile) read_available();
    return exit_status_code(status_);
}
