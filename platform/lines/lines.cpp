/*
 * Keeps one registry that maps ports 1 to 4 to Line objects and opens a line when a driver first
 * asks for its port. The first lookup builds the whole table from test settings, the environment
 * or a default; from then on line_for_port reads it without a lock. line_open_port activates a
 * line and puts it in the active list that the device thread serves, and lines_shutdown finishes
 * that list on the way out. The registry's mutex guards settings and creation, the hardware lock
 * guards the active list, and neither is held while a line is opened.
 */
#include "platform/lines/lines.h"

#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/lines/device_thread.h"
#include "platform/lines/hardware_lock.h"
#include "platform/lines/line.h"
#include "platform/lines/raw_terminal.h"
#include "platform/process.h"

namespace {

constexpr int PORTS = 4;

struct Registry {
    std::mutex mutex;  // settings and creation; never held while a line is opened
    bool initialised = false;
    // by_port is complete: the FOSSIL service looks a line up on every call without the mutex.
    std::atomic<bool> published{false};
    // Ports given by lines_configure: initialise_locked keeps their specs entry and does not look
    // at the environment for them.
    std::array<bool, PORTS> set_by_test{};
    // True for a malformed value too, so a socket from line_take_socket never replaces a setting
    // the sysop tried to make.
    std::array<bool, PORTS> set_by_environment{};
    // A line the program gives a port whose setting names none (a drop file's socket handle).
    std::array<std::optional<LineSpec>, PORTS> defaults{};
    // Outlives forget_lines_locked, which is how a spec from lines_configure reaches the next
    // initialise_locked.
    std::array<LineSpec, PORTS> specs{};
    std::array<Line*, PORTS> by_port{};
    std::vector<std::unique_ptr<Line>> owned;
    std::vector<std::string> problems;
    std::array<std::string, PORTS> setting_problems{};
    std::vector<Line*> active;  // under the hardware lock
    std::optional<TerminalProfile> default_profile;
    bool exit_hooks_installed = false;
    std::atomic<bool> shut_down{false};
};

// Leaked on purpose: the exit handlers and the device thread use it until the very end.
Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

ExitProc previous_exit = nullptr;

void lines_exit_proc() {
    // The door's own shutdown comes first: it still flushes and closes the port.
    if (previous_exit) previous_exit();
    lines_shutdown();
}

void lines_at_exit() {
    lines_shutdown();
}

// Call with the mutex held. For each port a test's spec wins, then a TAMBLE_COMn value, then the
// default from line_take_socket, then a plain LineSpec, which is stdio.
void initialise_locked(Registry& r) {
    if (r.initialised) return;
    r.initialised = true;
    Line* stdio_line = nullptr;
    for (int i = 0; i < PORTS; ++i) {
        if (!r.set_by_test[static_cast<std::size_t>(i)]) {
            const std::string name = "TAMBLE_COM" + std::to_string(i + 1);
            const char* value = std::getenv(name.c_str());
            LineSpec spec = r.defaults[static_cast<std::size_t>(i)].value_or(LineSpec{});
            // An empty variable counts as unset: TAMBLE_COM2= leaves port 2 with its default.
            r.set_by_environment[static_cast<std::size_t>(i)] = value && *value;
            if (value && *value) {
                std::string error;
                if (auto parsed = parse_line_spec(value, error)) {
                    spec = *parsed;
                } else {
                    // A typo must not fall back to stdio, which would attach the port to a line
                    // nobody named.
                    spec.kind = LineKind::none;
                    const std::string message = name + "=\"" + value +
                                                "\" is not a line setting (" + error + "); port " +
                                                std::to_string(i + 1) + " has nothing attached";
                    r.problems.push_back(message);
                    r.setting_problems[static_cast<std::size_t>(i)] = message;
                }
            }
            r.specs[static_cast<std::size_t>(i)] = spec;
        }
        const LineSpec& spec = r.specs[static_cast<std::size_t>(i)];
        // Every port set to plain stdio shares the one standard input/output.
        if (spec.kind == LineKind::stdio && !spec.telnet && stdio_line) {
            // With no settings at all, port 1 creates the Line and ports 2 to 4 point to it, so
            // owned holds one entry; separate objects would compete for the same input.
            r.by_port[static_cast<std::size_t>(i)] = stdio_line;
            continue;
        }
        r.owned.push_back(std::make_unique<Line>(spec));
        r.by_port[static_cast<std::size_t>(i)] = r.owned.back().get();
        if (spec.kind == LineKind::stdio && !spec.telnet) stdio_line = r.owned.back().get();
    }
    // Must come after the loop: the release store pairs with the acquire load in line_for_port, so
    // a thread that sees true also sees by_port filled.
    r.published.store(true, std::memory_order_release);
}

// Settings read again at the next use; only while no line is open, which they would orphan.
void forget_lines_locked(Registry& r) {
    // Withdrawn before the lines are destroyed, so the next lookup takes the mutex and builds new
    // ones. specs, defaults and set_by_test stay as they are for that rebuild.
    r.published = false;
    r.initialised = false;
    r.owned.clear();
    r.by_port = {};
    r.problems.clear();
    r.setting_problems = {};
}

std::string socket_descriptor_problem(int fd) {
    const std::string name = "descriptor " + std::to_string(fd);
    if (fd < 0) return name + " is no descriptor";
    // One of the door's own descriptors is never the BBS's socket.
    if (!process_descriptor_inherited(fd)) return name + " was not open when the door started";
    struct stat st {};
    if (fstat(fd, &st) != 0) return name + " is not open";
    if (!S_ISSOCK(st.st_mode)) return name + " is open but not a socket";
    // Only a connection carries a caller: a socket that listens, takes datagrams or was never
    // connected would look like a line on which nobody ever types.
    int type = 0;
    socklen_t length = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
        return name + " is a socket, but not a stream socket (a caller's connection is one)";
    int listening = 0;
    // getsockopt writes the size it used back into length, so it is set again before each call.
    length = sizeof listening;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) == 0 && listening != 0)
        return name + " is a listening socket, not a caller's connection";
    sockaddr_storage peer{};
    length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return name + " is a socket connected to nobody";
    return "";
}

bool any_line_active(Registry& r) {
    std::lock_guard lock(hardware_mutex());
    return !r.active.empty();
}

// Call with the mutex held. A second installation would save lines_exit_proc as its own
// predecessor, and the exit chain would call itself without end.
void install_exit_hooks(Registry& r) {
    if (r.exit_hooks_installed) return;
    r.exit_hooks_installed = true;
    previous_exit = set_exit_proc(lines_exit_proc);
    std::atexit(lines_at_exit);
}

}  // namespace

void lines_init() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    initialise_locked(r);
}

std::vector<std::string> lines_problems() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    initialise_locked(r);
    std::vector<std::string> all = r.problems;
    // Walks owned rather than by_port: a stdio line shared by four ports reports its problem once.
    for (const auto& line : r.owned) {
        if (!line->problem().empty()) all.push_back(line->problem());
    }
    return all;
}

std::string line_setting_text(int port) {
    const Line* line = line_for_port(port);
    if (!line) return "no line";
    return "TAMBLE_COM" + std::to_string(port) + "=" + describe_line_spec(line->spec());
}

std::string line_failure(int port) {
    if (port < 1 || port > PORTS) {
        return "COM" + std::to_string(port) +
               " has no line: TAMBLE_COM1 to TAMBLE_COM4 set ports 1 to 4";
    }
    // Looked up before the mutex is taken below, because line_for_port may lock it too and
    // std::mutex is not recursive.
    Line* line = line_for_port(port);
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        const std::string& setting = r.setting_problems[static_cast<std::size_t>(port - 1)];
        if (!setting.empty()) return setting;
    }
    if (line->spec().kind == LineKind::none) return line_setting_text(port) + ": nothing attached";
    // Not asked for by any driver (a test's recording port): nothing to say about it.
    if (!line->active()) return "";
    const std::string problem = line->problem();
    if (!problem.empty()) return line_setting_text(port) + ": " + problem;
    return "";
}

Line* line_for_port(int port) {
    if (port < 1 || port > PORTS) return nullptr;
    Registry& r = registry();
    if (r.published.load(std::memory_order_acquire))
        return r.by_port[static_cast<std::size_t>(port - 1)];
    std::lock_guard lock(r.mutex);
    initialise_locked(r);
    return r.by_port[static_cast<std::size_t>(port - 1)];
}

void line_set_speed(int port, std::uint32_t bits_per_second) {
    Line* line = line_for_port(port);
    if (!line || !line->active()) return;
    std::lock_guard lock(hardware_mutex());
    line->set_speed(bits_per_second);
}

std::optional<TerminalProfile> line_detected_profile(int port) {
    const Line* line = line_for_port(port);
    if (!line || !line->active() || !line->profile_detected()) return std::nullopt;
    return line->profile();
}

// Ports on plain stdio share a Line, so holding one port's output holds it for the others too.
void line_hold_output(int port) {
    if (Line* line = line_for_port(port)) {
        std::lock_guard lock(hardware_mutex());
        line->hold_output();
    }
}

void line_release_output(int port) {
    if (Line* line = line_for_port(port)) {
        std::lock_guard lock(hardware_mutex());
        line->release_output();
    }
}

// A line takes this over in line_open_port just before it is activated, so a change leaves lines
// already open as they are.
void lines_set_default_profile(std::optional<TerminalProfile> profile) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.default_profile = profile;
}

TerminalProfile line_profile(int port) {
    Line* line = line_for_port(port);
    if (!line) return TerminalProfile::cp437;
    if (line->active()) {
        std::lock_guard lock(hardware_mutex());
        return line->profile();
    }
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return starting_profile(line->spec(), r.default_profile);
}

Line* line_open_port(int port) {
    Line* line = line_for_port(port);
    if (!line || line->active()) return line;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        line->set_default_profile(r.default_profile);
    }
    // Holds neither lock: a listen line may wait here for its caller, and other ports must stay
    // usable meanwhile.
    line->activate();
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        install_exit_hooks(r);
    }
    {
        std::lock_guard lock(hardware_mutex());
        // A line may be listed only once: lines_shutdown would otherwise finish it twice.
        if (std::find(r.active.begin(), r.active.end(), line) == r.active.end()) {
            r.active.push_back(line);
        }
    }
    device_thread_start();
    device_thread_kick();
    return line;
}

std::string line_take_socket(int port, int fd) {
    if (port < 1 || port > PORTS) return "";  // the port's own failure says why
    Registry& r = registry();
    const auto index = static_cast<std::size_t>(port - 1);
    {
        std::lock_guard lock(r.mutex);
        initialise_locked(r);
        if (r.set_by_test[index] || r.set_by_environment[index]) return "";
    }
    const std::string problem = socket_descriptor_problem(fd);
    if (!problem.empty()) return problem;
    // forget_lines_locked below destroys every Line, and the device thread may be serving one that
    // is open.
    if (any_line_active(r)) return "the line of COM" + std::to_string(port) + " is open already";
    LineSpec socket;
    socket.kind = LineKind::fd;
    socket.fd = fd;
    socket.telnet = true;
    std::lock_guard lock(r.mutex);
    r.defaults[index] = socket;
    // initialise_locked has already built a Line from the old default; dropping the table makes
    // the next lookup build this port's line from the socket.
    forget_lines_locked(r);
    return "";
}

bool line_uses_stdio(int port) {
    const Line* line = line_for_port(port);
    return line && line->spec().kind == LineKind::stdio;
}

std::vector<StreamIdentity> lines_caller_streams(int port) {
    const Line* line = line_for_port(port);
    // No line to look at: nothing tells the caller's terminal from the console's.
    if (!line) return {StreamIdentity{}};
    std::vector<StreamIdentity> streams = line->streams();
    // Copied under the lock and walked without it, so that streams() does not run inside the
    // hardware lock.
    std::vector<Line*> active;
    {
        std::lock_guard lock(hardware_mutex());
        active = registry().active;
    }
    for (const Line* other : active) {
        if (other == line) continue;
        const std::vector<StreamIdentity> more = other->streams();
        streams.insert(streams.end(), more.begin(), more.end());
    }
    return streams;
}

const std::vector<Line*>& lines_active() {
    return registry().active;
}

namespace {

// The device thread serves these lines from program start.
const bool lines_served = (device_thread_set_lines(lines_active), true);

}  // namespace

void lines_shutdown() {
    Registry& r = registry();
    // The exit chain and atexit both lead here; exchange lets the first one through and sends the
    // other back.
    if (r.shut_down.exchange(true)) return;
    // The thread stops first, so that it and finish() do not serve the same line at once.
    device_thread_stop_at_exit();
    std::vector<Line*> active;
    {
        std::lock_guard lock(hardware_mutex());
        active = r.active;
    }
    for (Line* line : active)
        line->finish();
    // Comes after the last finish(), so that queued output still reaches a raw terminal.
    raw_terminal_restore();
}

void lines_configure(int port, const LineSpec& spec) {
    if (port < 1 || port > PORTS) return;
    // The thread must be gone before forget_lines_locked destroys the lines it works on, and the
    // active list is emptied for the same reason.
    device_thread_stop();
    Registry& r = registry();
    {
        std::lock_guard lock(hardware_mutex());
        r.active.clear();
    }
    std::lock_guard lock(r.mutex);
    r.published = false;
    r.set_by_test[static_cast<std::size_t>(port - 1)] = true;
    r.specs[static_cast<std::size_t>(port - 1)] = spec;
    forget_lines_locked(r);
}

void lines_reset() {
    device_thread_stop();
    Registry& r = registry();
    {
        std::lock_guard lock(hardware_mutex());
        r.active.clear();
    }
    std::lock_guard lock(r.mutex);
    forget_lines_locked(r);
    r.set_by_test = {};
    r.set_by_environment = {};
    r.defaults = {};
    r.specs = {};
    r.default_profile.reset();
    // Lets lines_shutdown work again for the lines opened after the reset.
    r.shut_down = false;
}
