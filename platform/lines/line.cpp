#include "platform/lines/line.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/clock.h"
#include "platform/lines/device_thread.h"
#include "platform/lines/hardware_lock.h"
#include "platform/lines/lines.h"
#include "platform/lines/raw_terminal.h"
#include "platform/process.h"

namespace {

constexpr std::int64_t MODEM_SAMPLE_MS = 1000;    // real time between DCD samples of a tty
constexpr std::int64_t CONNECT_LIMIT_MS = 10000;  // real time a connect: line may take
// Real time the end of a call gives the caller's side to take what the door wrote last: a host
// that relays a pty or a socket stops relaying when the door ends.
constexpr std::int64_t LAST_WORDS_LIMIT_MS = 2000;
// A pty tells its writer nothing of what its reader has taken: the door's last words stay on it
// this long after they were written, time enough for any relaying loop to take them.
constexpr std::int64_t PTY_SETTLE_MS = 250;
constexpr std::int64_t DELIVERY_LOOK_MS = 10;  // between two looks at what is still unsent

bool is_pty_device(const struct stat& st) {
    // Unix 98 pty slaves: majors 136 to 143.
    return S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}

std::int64_t stall_limit_real_ms() {
    // A clock that stands still (tests) has no real duration: the limit is then real time.
    const std::int64_t ms = clock_real_ms(STALL_LIMIT_MS);
    return ms <= 0 ? STALL_LIMIT_MS : ms;
}

bool is_socket(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// A description of our own for `fd`, so that making it non-blocking does not change the one the
// BBS shares with us. -1 when the kernel will not open it again.
int open_own_description(int fd, int access) {
    char path[40];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    return open(path, access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// Why `fd` cannot be the caller's line, or "" when it can: it must have been handed to the door
// open. A number that was free at start may since belong to the door's own wake-up pipe or a file.
std::string inherited_descriptor_problem(int fd) {
    const std::string name = "descriptor " + std::to_string(fd);
    if (!process_descriptor_inherited(fd))
        return name + " was not open when the door started (" + std::strerror(EBADF) + ")";
    if (fcntl(fd, F_GETFD) == -1) return name + ": " + std::strerror(errno);
    return "";
}

speed_t termios_speed(std::uint32_t bps) {
    struct Pair {
        std::uint32_t bps;
        speed_t code;
    };
    static constexpr Pair SPEEDS[] = {
        {50, B50},       {75, B75},         {110, B110},      {134, B134},     {150, B150},
        {200, B200},     {300, B300},       {600, B600},      {1200, B1200},   {1800, B1800},
        {2400, B2400},   {4800, B4800},     {9600, B9600},    {19200, B19200}, {38400, B38400},
        {57600, B57600}, {115200, B115200}, {230400, B230400}};
    speed_t best = B38400;
    std::uint32_t best_distance = UINT32_MAX;
    for (const Pair& p : SPEEDS) {
        const std::uint32_t d = p.bps > bps ? p.bps - bps : bps - p.bps;
        if (d < best_distance) {
            best_distance = d;
            best = p.code;
        }
    }
    return best;
}

// Connects a non-blocking socket, waiting at most CONNECT_LIMIT_MS of real time: 0, or the
// system's error number. The wait ends with a signal too: SIGTERM or SIGINT end the program here.
int connect_within(int fd, const sockaddr* address, socklen_t length) {
    if (connect(fd, address, length) == 0) return 0;
    if (errno != EINPROGRESS) return errno;
    const std::int64_t deadline = real_now_ms() + CONNECT_LIMIT_MS;
    for (;;) {
        pollfd p{fd, POLLOUT, 0};
        const std::int64_t left = deadline - real_now_ms();
        if (left <= 0) return ETIMEDOUT;
        const int ready = poll(&p, 1, static_cast<int>(left < 1000 ? left : 1000));
        process_check_signals();
        if (ready > 0) break;
    }
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
    return error;
}

}  // namespace

Line::Line(LineSpec spec) : spec_(std::move(spec)), hangup_ends_(kind_ends_on_hangup(spec_.kind)) {}

Line::~Line() {
    if (own_in_) close(in_fd_);
    if (own_out_ && out_fd_ != in_fd_) close(out_fd_);
}

bool Line::active() const {
    return state_ == State::active;
}

std::string Line::problem() const {
    return problem_;
}

std::vector<StreamIdentity> Line::streams() const {
    std::vector<StreamIdentity> found;
    if (state_ == State::active && in_fd_ >= 0) {
        found.push_back(identity_of_descriptor(in_fd_));
        if (out_fd_ != in_fd_) found.push_back(identity_of_descriptor(out_fd_));
        return found;
    }
    switch (spec_.kind) {
        case LineKind::stdio:
            found = {identity_of_descriptor(STDIN_FILENO), identity_of_descriptor(STDOUT_FILENO)};
            break;
        case LineKind::fd:
            found = {identity_of_descriptor(spec_.fd)};
            break;
        case LineKind::tty:
            found = {identity_of_path(spec_.path)};
            break;
        case LineKind::listen:  // a socket of its own: never a terminal of the door's
        case LineKind::connect:
        case LineKind::none:
            break;
    }
    return found;
}

void Line::activate() {
    // A second call while the first still waits comes from the exit chain ending the program
    // during a listen wait: the line is then simply not there.
    if (state_ != State::idle) return;
    state_ = State::activating;
    signal(SIGPIPE, SIG_IGN);
    switch (spec_.kind) {
        case LineKind::none:
            lost_ = true;
            break;
        case LineKind::stdio:
            if (!process_descriptor_inherited(STDIN_FILENO)) {
                // Standard input stands on /dev/null: nobody can type, so nobody is there.
                problem_ = "standard input was closed when the door started: no caller";
                lost_ = true;
            } else {
                open_stdio_or_fd(STDIN_FILENO, STDOUT_FILENO);
            }
            break;
        case LineKind::fd:
            problem_ = inherited_descriptor_problem(spec_.fd);
            if (!problem_.empty()) {
                lost_ = true;
            } else {
                // The sysop's shell and any other child must never get the caller's line.
                if (spec_.fd > STDERR_FILENO) fcntl(spec_.fd, F_SETFD, FD_CLOEXEC);
                open_stdio_or_fd(spec_.fd, spec_.fd);
            }
            break;
        case LineKind::tty:
            open_tty();
            break;
        case LineKind::listen:
            open_listen();
            break;
        case LineKind::connect:
            open_connect();
            break;
    }
    if (!lost_ && spec_.telnet) start_telnet();
    encoder_.set_profile(starting_profile(spec_, default_profile_));
    if (!lost_ && encoder_.profile() == TerminalProfile::detect) detect_profile();
    if (encoder_.profile() == TerminalProfile::detect) encoder_.set_profile(TerminalProfile::cp437);
    std::lock_guard lock(hardware_mutex());
    stall_since_ms_ = real_now_ms();
    state_ = State::active;
    changed_ = true;
}

void Line::open_stdio_or_fd(int in_source, int out_source) {
    in_socket_ = is_socket(in_source);
    out_socket_ = is_socket(out_source);
    bool terminal = !in_socket_ && raw_terminal_enter(in_source);
    if (!out_socket_ && out_source != in_source)
        terminal = raw_terminal_enter(out_source) || terminal;
    // The caller's terminal hanging up is carrier loss: the watchdog ends the call its own way.
    if (terminal && spec_.kind == LineKind::stdio) process_claim_hangup(true);

    in_fd_ = in_source;
    out_fd_ = out_source;
    if (!in_socket_) {
        const int own = open_own_description(in_source, O_RDONLY);
        if (own >= 0) {
            in_fd_ = own;
            own_in_ = true;
        }
    }
    if (!out_socket_) {
        const int own = open_own_description(out_source, O_WRONLY);
        if (own >= 0) {
            out_fd_ = own;
            own_out_ = true;
        }
    }
    // Last resort: non-blocking on the shared description, put back at the end.
    const bool shared[2] = {!own_in_ && !in_socket_, !own_out_ && !out_socket_};
    const int fds[2] = {in_fd_, out_fd_};
    for (int i = 0; i < 2; ++i) {
        if (!shared[i] || (i == 1 && fds[1] == fds[0])) continue;
        const int flags = fcntl(fds[i], F_GETFL);
        if (flags >= 0 && !(flags & O_NONBLOCK)) {
            restore_flags_[i] = {fds[i], flags};
            fcntl(fds[i], F_SETFL, flags | O_NONBLOCK);
        }
    }
}

void Line::open_tty() {
    const int fd = open(spec_.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem_ = spec_.path + ": " + std::strerror(errno);
        lost_ = true;
        return;
    }
    in_fd_ = out_fd_ = fd;
    own_in_ = own_out_ = true;
    termios mode{};
    if (tcgetattr(fd, &mode) == 0) {
        cfmakeraw(&mode);
        mode.c_cflag |= CLOCAL | CREAD;
        // Closing must not drop DTR: the line belongs to the BBS and stays up after the door.
        mode.c_cflag &= ~static_cast<tcflag_t>(HUPCL | CRTSCTS);
        mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
        mode.c_cc[VMIN] = 1;
        mode.c_cc[VTIME] = 0;
        tcsetattr(fd, TCSANOW, &mode);
    }
    int lines = 0;
    has_modem_lines_ = ioctl(fd, TIOCMGET, &lines) == 0;
    if (has_modem_lines_) {
        int raise = TIOCM_DTR | TIOCM_RTS;
        ioctl(fd, TIOCMBIS, &raise);
        dcd_ = (lines & TIOCM_CAR) != 0;
    }
    last_modem_sample_ms_ = real_now_ms();
}

void Line::open_listen() {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(spec_.tcp_port);
    const int rc = getaddrinfo(spec_.host.empty() ? nullptr : spec_.host.c_str(), service.c_str(),
                               &hints, &found);
    if (rc != 0) {
        problem_ = "listen:" + spec_.host + ": " + gai_strerror(rc);
        lost_ = true;
        return;
    }
    int listener = -1;
    for (addrinfo* a = found; a && listener < 0; a = a->ai_next) {
        listener = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (listener < 0) continue;
        int on = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(listener, a->ai_addr, a->ai_addrlen) != 0 || listen(listener, 1) != 0) {
            problem_ = "listen on port " + service + ": " + std::strerror(errno);
            close(listener);
            listener = -1;
        }
    }
    freeaddrinfo(found);
    if (listener < 0) {
        lost_ = true;
        return;
    }
    problem_.clear();
    tell_the_wait_on_a_terminal();
    int connection = -1;
    while (connection < 0) {
        pollfd p{listener, POLLIN, 0};
        // The wait ends with a signal too: SIGTERM or SIGINT end the program from here.
        if (poll(&p, 1, 1000) > 0) {
            connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        }
        process_check_signals();
    }
    close(listener);  // one caller per run: nobody else gets in later
    if (connection < 0) {
        lost_ = true;
        return;
    }
    adopt_connection(connection);
}

// A sysop who starts a listen line by hand sees nothing else until the caller comes.
void Line::tell_the_wait_on_a_terminal() const {
    if (isatty(STDERR_FILENO) != 1) return;
    const std::string where = spec_.host.empty() ? "every address" : spec_.host;
    const std::string text = "tamble: waiting for the caller on port " +
                             std::to_string(spec_.tcp_port) + " of " + where +
                             " (telnet there to play; Ctrl-C stops the wait)\n";
    if (write(STDERR_FILENO, text.data(), text.size()) < 0) return;  // nobody sees it: no matter
}

void Line::adopt_connection(int connection) {
    int on = 1;
    setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    in_fd_ = out_fd_ = connection;
    in_socket_ = out_socket_ = true;
    own_in_ = own_out_ = true;
}

void Line::open_connect() {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(spec_.tcp_port);
    const int rc = getaddrinfo(spec_.host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) {
        problem_ = "connect to " + spec_.host + ": " + gai_strerror(rc);
        lost_ = true;
        return;
    }
    int connection = -1;
    for (addrinfo* a = found; a && connection < 0; a = a->ai_next) {
        connection =
            socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (connection < 0) continue;
        const int error = connect_within(connection, a->ai_addr, a->ai_addrlen);
        if (error != 0) {
            problem_ =
                "connect to " + spec_.host + " port " + service + ": " + std::strerror(error);
            close(connection);
            connection = -1;
        }
    }
    freeaddrinfo(found);
    if (connection < 0) {
        lost_ = true;
        return;
    }
    problem_.clear();
    adopt_connection(connection);
}

void Line::start_telnet() {
    telnet_ = true;
    std::lock_guard lock(hardware_mutex());
    const std::string offer = codec_.opening_offer();
    output_.push_all(reinterpret_cast<const std::uint8_t*>(offer.data()), offer.size());
}

bool Line::hangup_ends_line() const {
    return hangup_ends_;
}

bool Line::kind_ends_on_hangup(LineKind kind) {
    // SIGHUP is the BBS (or the kernel, for its pty) saying the caller has gone.
    return kind == LineKind::stdio || kind == LineKind::fd || kind == LineKind::connect;
}

bool Line::carrier_seen() const {
    if (state_ != State::active || lost_) return false;
    if (hangup_ends_line() && process_hangup_seen()) return false;
    return has_modem_lines_ ? dcd_.load() : true;
}

bool Line::carrier() {
    // Asked twice for every byte the UART model sends: a carrier that is there is one look.
    if (carrier_seen()) return true;
    // A hang-up noticed on the way ends the line.
    if (state_ == State::active && !lost_ && hangup_ends_line() && process_hangup_seen())
        lose_carrier();
    return false;
}

void Line::lose_carrier() {
    if (lost_) return;
    lost_ = true;
    output_.clear();
    changed_ = true;
}

bool Line::take_input(std::uint8_t& byte) {
    if (input_.empty()) return false;
    const bool was_full = input_.full();
    byte = input_.pop();
    if (!overflow_.empty()) {
        // Keys one read made beyond the queue's room (a held escape's or NUL's bytes with it).
        input_.push(static_cast<std::uint8_t>(overflow_.front()));
        overflow_.erase(0, 1);
        if (overflow_.empty()) device_thread_kick();
        return true;
    }
    if (was_full) device_thread_kick();  // the descriptor is worth reading again
    return true;
}

std::size_t Line::output_room_needed() const {
    const std::size_t per_byte = telnet_ ? 2u : 1u;
    return encoder_.passes_through() ? per_byte : ProfileEncoder::MAX_EXPANSION * per_byte;
}

void Line::queue_output(std::uint8_t byte) {
    if (telnet_ && byte == telnet::IAC) {
        const std::uint8_t doubled[2] = {byte, byte};
        output_.push_all(doubled, 2);
        return;
    }
    output_.push(byte);
}

void Line::put_output_now(std::uint8_t byte) {
    // Without a carrier the bytes go nowhere, as they would on a modem line with nobody on it.
    // (carrier() looks at the line's state and loss itself.)
    if (!carrier()) return;
    if (output_.empty()) {
        stall_since_ms_ = real_now_ms();
        device_thread_kick();
    }
    if (encoder_.passes_through()) {
        queue_output(byte);
        return;
    }
    std::string encoded;
    encoder_.encode(&byte, 1, encoded);
    for (char c : encoded)
        queue_output(static_cast<std::uint8_t>(c));
}

bool Line::write_direct(const std::uint8_t* buffer, std::size_t size, std::size_t& written) {
    written = 0;
    while (written < size) {
        const long n = write_some(buffer + written, size - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            lose_carrier();  // EPIPE, EIO, a reset: the stream is gone
            return false;
        }
        break;  // full for now: the device thread takes over from here
    }
    if (written > 0) {
        stall_since_ms_ = real_now_ms();
        last_write_ms_ = stall_since_ms_;
    }
    return true;
}

void Line::queue_run(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return;
    if (output_.empty()) {
        stall_since_ms_ = real_now_ms();
        // A run being handed over wakes the thread at its end, for what is left then; a halt
        // on the way wakes it too.
        if (!held_) device_thread_kick();
    }
    output_.push_run(bytes, size);
}

bool Line::write_queued() {
    while (!output_.empty()) {
        std::size_t length = 0;
        const std::uint8_t* run = output_.front_run(length);
        std::size_t written = 0;
        if (!write_direct(run, length, written)) return false;
        output_.drop_front(written);
        if (written < length) break;
    }
    return true;
}

std::size_t Line::put_output_run(const std::uint8_t* bytes, std::size_t size) {
    if (!carrier()) return size;  // nowhere to go, as put_output_now's bytes
    // What is queued goes first, written from here while the stream takes it, so that the run
    // can follow it straight to the stream instead of a queue's worth at a time through the
    // device thread.
    if (!output_.empty() && !write_queued()) return size;
    if (!encoder_.passes_through()) return put_profiled_run(bytes, size);
    if (!telnet_) {
        std::size_t written = 0;
        if (output_.empty() && !write_direct(bytes, size, written)) return size;
        const std::size_t queued = std::min(size - written, output_.room());
        queue_run(bytes + written, queued);
        return written + queued;
    }
    // Telnet doubles every 0xFF. While nothing is queued the whole run goes to the stream at
    // once; what it does not take is queued as far as the queue holds, never half a pair (the
    // stream may have taken the first 0xFF of one: its second goes first in the queue).
    const bool direct = output_.empty();
    const std::size_t piece = direct ? size : std::min(size, output_.room());
    run_out_.clear();
    TelnetCodec::encode_run(bytes, piece, run_out_);
    const auto* out = reinterpret_cast<const std::uint8_t*>(run_out_.data());
    std::size_t written = 0;
    if (direct && !write_direct(out, run_out_.size(), written)) return size;
    if (written == run_out_.size()) return piece;
    const std::size_t taken = TelnetCodec::run_fitting(bytes, piece, written + output_.room());
    const std::size_t encoded =
        taken + static_cast<std::size_t>(std::count(bytes, bytes + taken, telnet::IAC));
    queue_run(out + written, encoded - written);
    return taken;
}

std::size_t Line::put_profiled_run(const std::uint8_t* bytes, std::size_t size) {
    // The profile may make several bytes of one and telnet doubles every IAC: a piece small
    // enough that, at its widest, whatever the stream does not take now still fits the queue,
    // so no sequence or pair is ever split.
    constexpr std::size_t MAX_PIECE = 2048;
    const std::size_t piece = std::min({size, output_.room() / output_room_needed(), MAX_PIECE});
    if (piece == 0) return 0;
    std::string profiled;
    encoder_.encode(bytes, piece, profiled);
    run_out_.clear();
    if (telnet_) {
        TelnetCodec::encode_run(reinterpret_cast<const std::uint8_t*>(profiled.data()),
                                profiled.size(), run_out_);
    } else {
        run_out_.swap(profiled);
    }
    const auto* out = reinterpret_cast<const std::uint8_t*>(run_out_.data());
    std::size_t written = 0;
    if (output_.empty() && !write_direct(out, run_out_.size(), written)) return size;
    queue_run(out + written, run_out_.size() - written);
    return piece;
}

// The run's bytes gathered so far are at most a queue's room for them at their widest, which
// put_output_run writes or queues whole.
constexpr std::size_t HELD_RUN_CAPACITY = 4096;

void Line::hold_output() {
    held_ = true;
    held_run_.resize(HELD_RUN_CAPACITY);
    held_size_ = 0;
    held_limit_ = std::min(HELD_RUN_CAPACITY, output_.room() / output_room_needed());
}

void Line::release_output() {
    put_held_run();
    held_ = false;
    if (state_ != State::active || lost_ || output_.empty()) return;
    // Both pieces of a run that wrapped round the queue: a piece left for the device thread
    // would wake it and have it wait for the lock while the next run is handed over.
    if (write_queued_from_program() && !output_.empty()) device_thread_kick();
}

bool Line::put_held_run() {
    std::size_t done = 0;
    while (done < held_size_) {
        const std::size_t taken = put_output_run(held_run_.data() + done, held_size_ - done);
        if (taken == 0) break;  // not with the limit kept; no loop without it either
        done += taken;
    }
    held_size_ = 0;
    if (output_.empty()) output_.clear();  // the next piece goes out in one write
    held_limit_ = std::min(HELD_RUN_CAPACITY, output_.room() / output_room_needed());
    return held_limit_ > 0;
}

bool Line::write_queued_from_program() {
    if (!write_queued()) return false;
    // The next run starts at the front again, so that it goes out in one write.
    if (output_.empty()) output_.clear();
    return true;
}

void Line::set_speed(std::uint32_t bits_per_second) {
    speed_ = bits_per_second;
    if (spec_.kind != LineKind::tty || in_fd_ < 0) return;
    termios mode{};
    if (tcgetattr(in_fd_, &mode) != 0) return;
    const speed_t code = termios_speed(bits_per_second);
    cfsetispeed(&mode, code);
    cfsetospeed(&mode, code);
    tcsetattr(in_fd_, TCSANOW, &mode);
}

int Line::watch_read_fd() const {
    if (state_ != State::active || lost_ || input_.room() == 0 || !overflow_.empty()) return -1;
    return in_fd_;
}

int Line::watch_write_fd() const {
    if (state_ != State::active || lost_ || output_.empty()) return -1;
    return out_fd_;
}

long Line::read_some(std::uint8_t* buffer, std::size_t size) {
    if (in_socket_) return recv(in_fd_, buffer, size, MSG_DONTWAIT);
    return read(in_fd_, buffer, size);
}

long Line::write_some(const std::uint8_t* buffer, std::size_t size) {
    if (out_socket_) return send(out_fd_, buffer, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    return write(out_fd_, buffer, size);
}

void Line::on_readable() {
    if (watch_read_fd() < 0) return;
    std::uint8_t buffer[4096];
    const std::size_t room = input_.room();
    const long n = read_some(buffer, room < sizeof buffer ? room : sizeof buffer);
    if (n == 0) {
        lose_carrier();  // end of file: the caller hung up
        return;
    }
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) lose_carrier();
        return;
    }
    const auto count = static_cast<std::size_t>(n);
    if (telnet_) {
        std::string data, replies;
        codec_.decode(buffer, count, data, replies);
        take_caller_bytes(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
        if (!replies.empty() && output_.empty()) stall_since_ms_ = real_now_ms();
        // Each reply goes whole or not at all: a peer that floods requests while it reads
        // nothing gets fewer answers, never a cut one.
        const auto* reply = reinterpret_cast<const std::uint8_t*>(replies.data());
        for (std::size_t at = 0; at + telnet::REPLY_LENGTH <= replies.size();
             at += telnet::REPLY_LENGTH)
            output_.push_all(reply + at, telnet::REPLY_LENGTH);
    } else {
        take_caller_bytes(buffer, count);
    }
}

void Line::take_caller_bytes(const std::uint8_t* bytes, std::size_t count) {
    if (count == 0) return;
    std::string keys;
    caller_input_.decode(bytes, count, keys);
    if (caller_input_.holding()) escape_since_ms_ = real_now_ms();
    queue_keys(keys);
}

void Line::queue_keys(const std::string& keys) {
    if (keys.empty()) return;
    const std::size_t queued =
        input_.push_run(reinterpret_cast<const std::uint8_t*>(keys.data()), keys.size());
    overflow_.append(keys, queued, std::string::npos);
    changed_ = true;
}

void Line::on_writable() {
    if (watch_write_fd() < 0) return;
    std::size_t length = 0;
    const std::uint8_t* run = output_.front_run(length);
    const long n = write_some(run, length);
    if (n > 0) {
        output_.drop_front(static_cast<std::size_t>(n));
        note_progress();
        last_write_ms_ = stall_since_ms_;
    } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        lose_carrier();  // EPIPE, EIO, a reset: the stream is gone
    }
}

void Line::note_progress() {
    stall_since_ms_ = real_now_ms();
    changed_ = true;
}

std::int64_t Line::check(std::int64_t now_real_ms) {
    if (state_ != State::active || lost_) return -1;
    std::int64_t wait = -1;
    if (hangup_ends_line() && process_hangup_seen()) {
        lose_carrier();
        return -1;
    }
    if (!output_.empty()) {
        const std::int64_t left = stall_since_ms_ + stall_limit_real_ms() - now_real_ms;
        if (left <= 0) {
            lose_carrier();  // a dead peer must not keep the door waiting for ever
            return -1;
        }
        wait = left;
    }
    if (caller_input_.holding()) {
        const std::int64_t left = escape_since_ms_ + CallerInput::LONE_ESCAPE_MS - now_real_ms;
        if (left <= 0) {
            std::string keys;
            caller_input_.give_up(keys);
            queue_keys(keys);
            changed_ = true;
        } else if (wait < 0 || left < wait) {
            wait = left;
        }
    }
    if (has_modem_lines_) {
        if (now_real_ms - last_modem_sample_ms_ >= MODEM_SAMPLE_MS) {
            int lines = 0;
            if (ioctl(in_fd_, TIOCMGET, &lines) == 0) {
                const bool dcd = (lines & TIOCM_CAR) != 0;
                if (dcd != dcd_) changed_ = true;
                dcd_ = dcd;
            }
            last_modem_sample_ms_ = now_real_ms;
        }
        const std::int64_t next = last_modem_sample_ms_ + MODEM_SAMPLE_MS - now_real_ms;
        if (wait < 0 || next < wait) wait = next < 1 ? 1 : next;
    }
    return wait;
}

bool Line::take_changed() {
    const bool was = changed_;
    changed_ = false;
    return was;
}

void Line::finish() {
    {
        // An exit in the middle of a run handed over (from a wait on its way): what the UART
        // has transmitted of it goes out with the rest.
        std::lock_guard lock(hardware_mutex());
        if (held_size_ > 0) put_held_run();
    }
    if (state_ == State::active && !lost_) {
        const std::int64_t deadline = real_now_ms() + stall_limit_real_ms();
        for (;;) {
            {
                std::lock_guard lock(hardware_mutex());
                if (output_.empty() || lost_) break;
                on_writable();
                if (output_.empty() || lost_) break;
            }
            const std::int64_t left = deadline - real_now_ms();
            if (left <= 0) break;
            pollfd p{out_fd_, POLLOUT, 0};
            poll(&p, 1, static_cast<int>(left < 1000 ? left : 1000));
        }
    }
    if (state_ == State::active && !lost_ && output_.empty() && !process_hangup_seen())
        wait_for_delivery();
    for (auto& [fd, flags] : restore_flags_) {
        if (fd >= 0) fcntl(fd, F_SETFL, flags);
        fd = -1;
    }
}

void Line::wait_for_delivery() const {
    struct stat st {};
    if (fstat(out_fd_, &st) != 0) return;
    const std::int64_t now = real_now_ms();
    std::int64_t deadline = now + LAST_WORDS_LIMIT_MS;
    unsigned long unsent_query = 0;
    if (S_ISSOCK(st.st_mode)) {
        unsent_query = SIOCOUTQ;  // a Unix socket counts what its peer has not read yet
    } else if (S_ISFIFO(st.st_mode)) {
        unsent_query = FIONREAD;  // what is in the pipe, from either end
    } else if (is_pty_device(st)) {
        deadline = std::min(deadline, last_write_ms_ + PTY_SETTLE_MS);
    } else if (isatty(out_fd_)) {
        unsent_query = TIOCOUTQ;  // a serial device's own queue
    } else {
        return;  // a file or a device that takes what it is given
    }
    for (;;) {
        if (unsent_query != 0) {
            int unsent = 0;
            if (ioctl(out_fd_, unsent_query, &unsent) != 0 || unsent <= 0) return;
        }
        const std::int64_t left = deadline - real_now_ms();
        if (left <= 0) return;
        // Sleeps between looks; a reader that is gone (a hang-up, an error) ends the wait.
        pollfd p{out_fd_, 0, 0};
        if (poll(&p, 1, static_cast<int>(std::min(left, unsent_query ? DELIVERY_LOOK_MS : left))) >
                0 &&
            (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
            return;
    }
}
