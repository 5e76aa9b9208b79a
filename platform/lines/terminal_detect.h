#pragma once
// Finding out what a caller's terminal reads, when the line opens and before the door's first
// byte: the telnet client's terminal name where it gives one, and a cursor-position probe. The
// probe writes a character encoded in UTF-8 between two cursor-position requests: a UTF-8
// terminal moves its cursor one column, a PC (CP437) terminal one per byte. The probe is drawn
// black on black and wiped straight away, so a terminal that answers nothing shows nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal_profile.h"

// How long the door waits for the answers (program milliseconds); no answer means cp437.
inline constexpr std::int64_t DETECT_WAIT_MS = 1000;

// The probe's bytes: back to column 1, invisible colours, the requests around the character,
// then the character wiped and the colours reset.
std::string terminal_probe();

// One cursor-position report (ESC [ row ; column R).
struct CursorReport {
    int row = 0;
    int column = 0;
};

// The most of the caller's typing the probe's wait passes on. A person types a key or two in that
// second; anything more is a client's noise (an oversized answer, broken reports), which would
// otherwise reach the first screen as keys, each read there with its pause, and hold it up for
// as long as the noise lasts.
inline constexpr std::size_t PROBE_TYPED_MAX = 16;

// Takes the probe's two reports out of the caller's bytes; everything else is the caller's
// typing and passes on, up to PROBE_TYPED_MAX bytes. Keeps its place across reads.
class ProbeAnswers {
  public:
    void take(std::string_view data, std::string& passed_on);
    int count() const { return count_; }
    // How far the cursor moved between the two reports (nothing before both came).
    std::optional<int> column_step() const;
    // At the end of the wait: the start of a report still held goes on as typing.
    void finish(std::string& passed_on);

  private:
    void pass_on(std::string_view typed, std::string& passed_on);

    std::string held_;  // the start of what may be a report
    std::size_t typed_ = 0;
    CursorReport reports_[2];
    int count_ = 0;
};

// The decision (pure): the telnet terminal name when the client gave one, whether the terminal
// answered the probe at all, and its column step when it answered both requests on one row.
// A terminal that answers speaks ANSI: if it does not read UTF-8 it gets CP437 bytes and a clear
// every ANSI terminal obeys (vt); one that answers nothing may be anything and keeps cp437.
TerminalProfile decide_terminal_profile(const std::optional<std::string>& terminal_type,
                                        bool answered, std::optional<int> column_step);
