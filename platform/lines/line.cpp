#include "platform/lines/line.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/clock.h"
#include "platform/lines/device_wake.h"
#include "platform/lines/hardware_lock.h"
#include "platform/lines/raw_terminal.h"
#include "platform/process.h"

namespace {

constexpr std::int64_t MODEM_SAMPLE_MS = 1000;  // real time between DCD samples of a tty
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
