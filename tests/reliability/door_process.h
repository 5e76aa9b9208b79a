#pragma once
// The real door program in a temporary directory, with a scripted caller on the other end of a
// socket pair (COM1 is `fd:3` inside the door), the console off and the fast clock. Every wait
// has a generous bound and ends early when the door ends.

#include <sys/resource.h>
#include <sys/types.h>

#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

// A fresh directory with the shipped screen files, the settings and a control file for local
// logons, removed by the destructor.
class DoorDirectory {
  public:
    DoorDirectory();
    ~DoorDirectory();
    DoorDirectory(const DoorDirectory&) = delete;
    DoorDirectory& operator=(const DoorDirectory&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& contents) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Every entry of the directory, by name, but for the sysop's log, which every run appends
    // to, and the nodes' lock file (TAMBLE.LCK), which stays for good once a node has made it.
    std::vector<std::string> entries() const;
    // A remote caller: DOOR.SYS naming COM1 at 19200 bps, and TAMBLE.CTL asking for it (the
    // internal UART driver unless `fossil`).
    void remote_setup(const std::string& first_name = "JOHN",
                      const std::string& last_name = "SMITH", bool fossil = false,
                      int minutes_left = 60) const;

  private:
    std::string path_;
};

struct DoorOptions {
    std::vector<std::string> args = {"/N1"};
    std::vector<std::string> env;  // extra "NAME=value" settings
    bool caller = true;            // a socket pair behind COM1
    bool telnet = false;           // COM1 speaks telnet
    bool name_com1 = true;         // false: TAMBLE_COM1 unset, as when the drop file names the line
    int clock_rate = 50;
    std::string clock_start = "2026-03-07 12:00:00";
    rlim_t file_size_limit = 0;  // 0: none
    bool unprivileged = false;   // run as nobody when the tests run as root
    // Run as this user id when the tests run as root (0: as the tests): one with no other process,
    // so that a limit on a user's processes counts the door's own alone.
    uid_t user = 0;
    // Resource limits (setrlimit's resource, and the value for both soft and hard limits) that the
    // door starts under.
    std::vector<std::pair<int, rlim_t>> limits;
    bool console = false;  // the sysop's console on a terminal (a pty) of its own
    // The caller on a pty that is the door's standard input, output and error, as BBS software
    // starts a native door; descriptor 3 is then a copy of it. With `controlling_pty` the pty is
    // the door's controlling terminal (a session of its own); without it the door has a process
    // group of its own in the test's session, so that a stop signal stops it.
    bool caller_on_stdio_pty = false;
    bool controlling_pty = true;
    // TAMBLE_COM1 in place of fd:3; "{pty}" stands for the caller's pty device.
    std::string com1;
    // TAMBLE_CONSOLE in place of off (or the console's pty, for `console`); "{console}" and "{pty}"
    // stand for the console's and the caller's pty devices.
    std::string console_setting;
    // A host's relaying pty beside the caller's socket (descriptor 3): the door's controlling
    // terminal, standard input, output and error, into which the test types as the host relays.
    bool host_pty = false;
    bool stdin_closed = false;  // the door starts with descriptor 0 closed
    // What the caller has typed before the door starts (a host's leftovers of its own prompt).
    std::string type_ahead;
    std::string error_file;  // a file for the door's standard error ("": discarded, or the pty)
};

class DoorProcess {
  public:
    DoorProcess(const DoorDirectory& dir, const DoorOptions& options);
    ~DoorProcess();
    DoorProcess(const DoorProcess&) = delete;
    DoorProcess& operator=(const DoorProcess&) = delete;

    pid_t pid() const { return pid_; }
    // The door's peak resident memory in KiB, as last seen while it ran.
    long peak_rss_kib() const { return peak_rss_kib_; }
    // Reads what the door sends until `text` has arrived since the last wait_for that found its
    // text; false when the bound passes or the door ends first.
    bool wait_for(const std::string& text, std::chrono::milliseconds bound = 30s);
    // Reads until the output so far satisfies `done`; false when the bound passes or the door
    // ends first.
    bool wait_until(const std::function<bool(const std::string&)>& done,
                    std::chrono::milliseconds bound = 30s);
    // The caller types, reading what the door sends meanwhile, so that neither side blocks.
    // Stops early when the door ends.
    void type(const std::string& keys);
    // The caller types without ever reading; stops when the door ends or the bound passes.
    // Returns the bytes it got through.
    std::size_t type_without_reading(const std::string& keys,
                                     std::chrono::milliseconds bound = 30s);
    // The sysop types on the console's terminal.
    void sysop_types(const std::string& keys);
    // The console terminal's settings now (the door's own while it runs, ours after).
    termios console_settings() const;
    // The console terminal's settings before the door started.
    const termios& console_settings_before() const { return console_before_; }
    // Reads what is there without waiting.
    void read_available();
    // The caller hangs up: the socket closes.
    void hang_up();
    // Waits for the door to end; its exit code, 128 plus a signal, or -1 when the bound passed
    // (the door is then killed).
    int wait_exit(std::chrono::milliseconds bound = 60s, bool read_meanwhile = true);
    bool running();
    void signal(int number);
    // Everything the door sent so far.
    const std::string& output() const { return output_; }
    // Everything the console's terminal showed so far.
    const std::string& console_output() const { return console_output_; }
    // The caller's pty device ("" unless caller_on_stdio_pty) and its settings now.
    const std::string& caller_pty() const { return caller_pty_path_; }
    termios caller_settings() const;
    const termios& caller_settings_before() const { return caller_before_; }
    // The host pty: what the door wrote there, typing into it, and its settings before and now.
    const std::string& host_output() const { return host_output_; }
    void host_types(const std::string& keys);
    termios host_settings() const;
    const termios& host_settings_before() const { return host_before_; }
    // The console's pty device ("" unless console).
    const std::string& console_pty() const { return console_path_; }

  private:
    void start_with_type_ahead(const std::string& keys);
    void sample_memory();
    long caller_send(const char* bytes, std::size_t size);
    long caller_receive(char* buffer, std::size_t size);
    pid_t pid_ = -1;
    int caller_ = -1;
    bool caller_is_pty_ = false;
    int caller_slave_ = -1;
    std::string caller_pty_path_, console_path_;
    std::string console_output_;
    termios caller_before_{};
    int console_master_ = -1, console_slave_ = -1;
    termios console_before_{};
    int host_master_ = -1, host_slave_ = -1;
    std::string host_path_, host_output_;
    termios host_before_{};
    int status_ = 0;
    bool reaped_ = false;
    long peak_rss_kib_ = 0;
    std::string output_;
    std::size_t seen_ = 0;
};

// A DOOR.SYS for a remote caller on COM1 at 19200 bps with ANSI colour.
std::string door_sys(const std::string& caller_name, int minutes_left = 60);

// Whether two sets of terminal settings are the same in every flag and control character.
bool same_terminal_settings(const termios& a, const termios& b);

// The game's files as the door's start-up leaves them for a new month, with `cash` to start.
std::string settings_file(int starting_cash = 500, int plays_per_day = 3);
