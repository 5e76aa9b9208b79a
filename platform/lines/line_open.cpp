// Opening the stream behind a line: the inherited descriptors of stdio and fd lines (made
// non-blocking on descriptions of our own), a tty, a listening socket waiting for its caller, a
// connection made within a bound, and telnet started; the speed of a tty.
#include "platform/lines/line.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

constexpr std::int64_t CONNECT_LIMIT_MS = 10000;  // real time a connect: line may take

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
