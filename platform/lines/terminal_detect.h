#pragma once
// Finding out what a caller's terminal reads, when the line opens and before the door's first
// byte: the telnet client's terminal name where it gives one, and a cursor-position probe. The
// probe writes a character encoded in UTF-8 between two cursor-position requests: a UTF-8
// terminal moves its cursor one column, a PC (CP437) terminal one per byte. The probe is drawn
// black on black and wiped straight away, so a terminal that answers nothing shows nothing.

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

// Takes the probe's two reports out of the caller's bytes; everything else is the caller's
// typing and passes on. Keeps its place across reads.
class ProbeAnswers {
  public:
    void take(std::string_view data, std::string& passed_on);
    int count() const { return count_; }
    // How far the cursor moved between the two reports (nothing before both came).
    std::optional<int> column_step() const;
    // At the end of the wait: the start of a report still held goes on as typing.
    void finish(std::string& passed_on);

  private:
    std::string held_;  // the start of what may be a report
    CursorReport reports_[2];
    int count_ = 0;
};

// The decision (pure): the telnet terminal name when the client gave one, whether the terminal
// answered the probe at all, and its column step when it answered both requests on one row.
// A terminal that answers speaks ANSI: if it does not read UTF-8 it gets CP437 bytes and a clear
// every ANSI terminal obeys (vt); one that answers nothing may be anything and keeps cp437.
TerminalProfile decide_terminal_profile(const std::optional<std::string>& terminal_type,
                                        bool answered, std::optional<int> column_step);
