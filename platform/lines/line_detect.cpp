// The start-up detection of a line whose profile is auto: runs while the line opens, before
// the device thread or the program see it, and before the door's first byte.
#include <poll.h>

#include <cerrno>

#include "platform/clock.h"
#include "platform/lines/hardware_lock.h"
#include "platform/lines/line.h"
#include "platform/lines/terminal_detect.h"
#include "platform/process.h"

namespace {

std::int64_t detect_wait_real_ms() {
    // A clock that stands still (tests) has no real duration: the wait is then real time.
    const std::int64_t ms = clock_real_ms(DETECT_WAIT_MS);
    return ms <= 0 ? DETECT_WAIT_MS : ms;
}

}  // namespace

// The caller holds the hardware lock. Each pass offers the stream the queue's front run and drops
// only what was written, so a partial write resumes at the right byte.
void Line::write_pending_output() {
    while (!output_.empty() && !lost_) {
        std::size_t length = 0;
        const std::uint8_t* run = output_.front_run(length);
        const long n = write_some(run, length);
        if (n > 0) {
            output_.drop_front(static_cast<std::size_t>(n));
        } else {
            // A full stream or an interrupted call is no loss: the bytes stay queued for the next
            // round of detect_profile.
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) lose_carrier();
            return;
        }
    }
}

// Sends the questions, then sorts what comes back into answers and typed keys until enough is
// known or time runs out. The lock is taken step by step and never held across poll, which may
// sleep for the whole wait.
void Line::detect_profile() {
    ProbeAnswers answers;
    {
        std::lock_guard lock(hardware_mutex());
        std::string opening = telnet_ ? codec_.request_terminal_type() : std::string();
        opening += terminal_probe();
        for (char c : opening)
            output_.push(static_cast<std::uint8_t>(c));
    }
    using TypeState = TelnetCodec::TerminalTypeState;
    // Fixed once, so a caller who keeps typing cannot stretch the wait.
    const std::int64_t deadline = real_now_ms() + detect_wait_real_ms();
    for (;;) {
        {
            std::lock_guard lock(hardware_mutex());
            write_pending_output();
            if (lost_) break;
            // A client that answered the probe without a word on the terminal type speaks no
            // telnet: its answer will never come.
            const TypeState type = codec_.terminal_type_state();
            // With telnet on and the type still asked, one probe answer keeps the loop waiting,
            // while two end it.
            const bool type_settled = !telnet_ || type == TypeState::refused ||
                                      type == TypeState::answered ||
                                      (type == TypeState::asked && answers.count() >= 2);
            if (answers.count() >= 2 && type_settled) break;
        }
        const std::int64_t left = deadline - real_now_ms();
        if (left <= 0) break;
        pollfd watch[2] = {{in_fd_, POLLIN, 0}, {out_fd_, POLLOUT, 0}};
        // Output is watched only while bytes are queued; otherwise a writable stream would end
        // every poll at once and the loop would spin.
        const nfds_t count = output_.empty() ? 1 : 2;
        poll(watch, count, static_cast<int>(left));
        process_check_signals();
        // An interrupted poll leaves revents at zero, so it too just goes round again.
        if ((watch[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        std::uint8_t buffer[512];
        const long n = read_some(buffer, sizeof buffer);
        std::lock_guard lock(hardware_mutex());
        if (n == 0) {
            lose_carrier();
            break;
        }
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) lose_carrier();
            continue;
        }
        std::string data, replies, typed;
        if (telnet_) {
            codec_.decode(buffer, static_cast<std::size_t>(n), data, replies);
        } else {
            data.assign(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
        }
        replies += codec_.take_terminal_type_request();
        // These leave at the top of the next round, where the write comes before either exit test.
        output_.push_all(reinterpret_cast<const std::uint8_t*>(replies.data()), replies.size());
        answers.take(data, typed);
        take_caller_bytes(reinterpret_cast<const std::uint8_t*>(typed.data()), typed.size());
    }
    // Every break has released its own lock by here, so taking it again cannot deadlock.
    std::lock_guard lock(hardware_mutex());
    std::string typed;
    answers.finish(typed);
    take_caller_bytes(reinterpret_cast<const std::uint8_t*>(typed.data()), typed.size());
    std::optional<std::string> name;
    if (codec_.terminal_type_state() == TypeState::answered) name = codec_.terminal_type();
    encoder_.set_profile(decide_terminal_profile(name, answers.count() > 0, answers.column_step()));
    detected_ = true;
}
