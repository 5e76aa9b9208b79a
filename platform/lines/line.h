#pragma once
// One real byte stream standing behind a serial port: its descriptors, the bytes queued each way,
// the telnet codec when the line speaks telnet, and the carrier. Carrier is the stream being open:
// end of file, a hang-up, a reset, a write error, or output that nobody takes for 60 seconds of
// the program's clock drops it, and it never comes back. A tty device with modem lines reports
// its DCD instead.
//
// Everything but activate(), the exit calls and the status queries (carrier_seen, has_input,
// output_room, output_drained: a moment old at worst) runs under the hardware lock.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/caller_input.h"
#include "platform/lines/byte_queue.h"
#include "platform/lines/line_spec.h"
#include "platform/lines/telnet.h"
#include "platform/stream_identity.h"
#include "platform/terminal_profile.h"

class Line {
  public:
    explicit Line(LineSpec spec);
    ~Line();
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    const LineSpec& spec() const { return spec_; }

    // The profile of a line whose setting names none (the control file's default).
    void set_default_profile(std::optional<TerminalProfile> profile) { default_profile_ = profile; }
    // Opens the stream the first time a program uses the port; a listen line waits here for its
    // caller, and a line of profile auto finds out its caller's terminal. Called without the
    // hardware lock; later calls return at once.
    void activate();
    bool active() const;
    // Why the line could not be opened, if it could not.
    std::string problem() const;
    // The streams the line reads and writes: its descriptors once open, else what its setting
    // names. A line that names a terminal it could not look at gives an unknown stream.
    std::vector<StreamIdentity> streams() const;

    // The program's side (the UART model, the FOSSIL service).
    bool carrier();
    // The carrier as it stands, changing nothing: the FOSSIL's status asks it without the lock.
    bool carrier_seen() const;
    bool has_input() const { return !input_.empty(); }
    bool take_input(std::uint8_t& byte);
    bool output_room() const { return output_.room() >= output_room_needed(); }
    // The UART's look for room for the byte it transmits, and the byte. While the program hands
    // over a run (hold_output) the bytes are gathered as they are and go on to the stream as a
    // run (put_output_run: the carrier, telnet and the profile once for all of them) when the
    // gathered room is used up or the run ends; room is never promised beyond what the queue
    // could still take of them, so a stall leaves nothing gathered.
    bool make_output_room() {
        if (held_) return held_size_ < held_limit_ || put_held_run();
        return output_room();
    }
    void put_output(std::uint8_t byte) {
        if (held_) {
            // Without room only when there is no carrier, and then the byte goes nowhere.
            if (held_size_ < held_limit_) held_run_[held_size_++] = byte;
            return;
        }
        put_output_now(byte);
    }
    // A run of bytes from the program's own thread: written straight to the stream while nothing
    // is queued before it (no hand-over to the device thread), the rest queued as far as there
    // is room. Returns how many of `size` were taken; all of them when there is no carrier.
    std::size_t put_output_run(const std::uint8_t* bytes, std::size_t size);
    // While the program hands a run to a device byte by byte, the device thread is not woken for
    // each byte; at the end the program writes what was queued itself, as far as the stream
    // takes it, and wakes the thread only for the rest.
    void hold_output();
    void release_output();
    bool output_drained() const { return output_.empty() && held_size_ == 0; }
    void purge_input() {
        input_.clear();
        overflow_.clear();
    }
    void purge_output() {
        output_.clear();
        held_size_ = 0;
    }
    void set_speed(std::uint32_t bits_per_second);
    std::uint32_t speed() const { return speed_; }
    // The terminal profile the caller's bytes are turned into (decided when the line opened).
    TerminalProfile profile() const { return encoder_.profile(); }
    // Whether the profile was found out when the line opened (auto).
    bool profile_detected() const { return detected_; }

    // The device thread's side. A descriptor of -1 means nothing to watch that way now.
    int watch_read_fd() const;
    int watch_write_fd() const;
    void on_readable();
    void on_writable();
    // Samples the modem lines and the output stall; returns the real milliseconds until the
    // line wants looking at again (-1: only when something happens).
    std::int64_t check(std::int64_t now_real_ms);
    // Whether anything a program may be waiting on changed since the last call.
    bool take_changed();

    // Exit: writes what is still queued, within the stall limit, gives the caller's side time to
    // take it, and gives a terminal back.
    void finish();

  private:
    void lose_carrier();
    void note_progress();
    bool hangup_ends_line() const;
    static bool kind_ends_on_hangup(LineKind kind);
    void open_stdio_or_fd(int in_source, int out_source);
    void open_tty();
    void open_listen();
    void tell_the_wait_on_a_terminal() const;
    void open_connect();
    // A TCP connection of the line's own (accepted or connected) as its stream.
    void adopt_connection(int connection);
    void start_telnet();
    // The start-up detection of the caller's terminal (line_detect.cpp).
    void detect_profile();
    void write_pending_output();
    // At the end: until the caller's side has taken what was written, within a bound.
    void wait_for_delivery() const;
    long read_some(std::uint8_t* buffer, std::size_t size);
    long write_some(const std::uint8_t* buffer, std::size_t size);
    // Writes what it can of `size` bytes now; false when the stream is gone.
    bool write_direct(const std::uint8_t* buffer, std::size_t size, std::size_t& written);
    // Writes what is queued as far as the stream takes it now; false when the stream is gone.
    bool write_queued();
    void put_output_now(std::uint8_t byte);
    // The gathered bytes on to the stream or the queue; whether there is room for more now.
    bool put_held_run();
    // write_queued from the program's thread, handing over a run; false when the stream is gone.
    bool write_queued_from_program();
    // Queues bytes ready for the stream (profile and telnet applied), waking the device thread
    // when the queue was empty.
    void queue_run(const std::uint8_t* bytes, std::size_t size);
    // put_output_run through a profile that changes the bytes.
    std::size_t put_profiled_run(const std::uint8_t* bytes, std::size_t size);
    std::size_t output_room_needed() const;
    void queue_output(std::uint8_t byte);
    void take_caller_bytes(const std::uint8_t* bytes, std::size_t count);
    // The caller's keys into the input queue, what it has no room for kept in order behind it.
    void queue_keys(const std::string& keys);

    LineSpec spec_;
    // kind_ends_on_hangup of the kind, kept: the carrier is asked twice for every byte the UART
    // model sends.
    bool hangup_ends_;
    enum class State : std::uint8_t { idle, activating, active };
    std::atomic<State> state_{State::idle};
    std::string problem_;

    int in_fd_ = -1, out_fd_ = -1;
    bool in_socket_ = false, out_socket_ = false;
    bool own_in_ = false, own_out_ = false;  // descriptors opened here, closed at finish
    // Descriptions shared with the BBS that had to be made non-blocking: given back at the end.
    std::pair<int, int> restore_flags_[2] = {{-1, 0}, {-1, 0}};
    bool has_modem_lines_ = false;
    std::atomic<bool> dcd_{true};
    std::atomic<bool> lost_{false};
    bool changed_ = false;
    // Where an outgoing byte may wait (line_output.cpp says how): the held run, then the queue.
    bool held_ = false;                   // the program is handing over a run
    std::vector<std::uint8_t> held_run_;  // the run's bytes as the UART transmitted them
    std::size_t held_size_ = 0;
    std::size_t held_limit_ = 0;       // what the queue could take of them at the widest
    std::string run_out_;              // a run on its way out, with the profile and telnet applied
    std::int64_t stall_since_ms_ = 0;  // real clock: output pending and not moving since then
    std::int64_t last_write_ms_ = 0;   // real clock: bytes last went to the stream
    std::int64_t last_modem_sample_ms_ = 0;
    std::uint32_t speed_ = 0;

    ByteQueue input_{4096};
    // Keys beyond the input queue's room: a read fills at most the room, but a sequence held from
    // the read before can add its bytes to it. Nothing more is read until they are queued.
    std::string overflow_;
    ByteQueue output_{4096};
    bool telnet_ = false;
    TelnetCodec codec_;
    std::optional<TerminalProfile> default_profile_;
    ProfileEncoder encoder_;
    CallerInput caller_input_;
    bool detected_ = false;
    std::int64_t escape_since_ms_ = 0;  // real clock: the held start of an escape sequence
};
