// The line's way out: a byte or a run from the program on to the stream, and where a byte may
// wait on its way. There are two places, owned here and nowhere else:
//   - the held run (held_run_): while the program hands a run to the UART byte by byte
//     (hold_output to release_output), the bytes the UART transmits, as they are. Never more
//     than the output queue could still take of them at their widest (held_limit_), so that
//     put_held_run always writes or queues them whole;
//   - the output queue (output_): bytes with the profile and telnet applied that the stream did
//     not take at once, written by the device thread when the stream is ready, by the program as
//     a run follows them or is released, and at exit by finish.
// run_out_ is only the scratch of one put_output_run: nothing is left in it when it returns. A
// byte with no carrier waits nowhere; it is dropped, as on a modem line with nobody on it.
#include <algorithm>
#include <cerrno>

#include "platform/clock.h"
#include "platform/lines/device_wake.h"
#include "platform/lines/line.h"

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
