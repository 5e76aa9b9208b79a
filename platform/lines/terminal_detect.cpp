/*
 * Finds out what the caller's terminal reads by measuring how far one UTF-8 character moves its
 * cursor. terminal_probe builds the text to send, with a cursor query on either side of a two-byte
 * character. ProbeAnswers picks the two reports out of the incoming bytes and passes the rest on
 * as typing; its column_step is the distance that decide_terminal_profile weighs together with the
 * terminal's name.
 */
#include "platform/lines/terminal_detect.h"

#include <array>
#include <cctype>

#include "platform/ascii.h"
#include "platform/control_sequences.h"
#include "platform/pc_colours.h"

namespace {

// U+00E9: two bytes in UTF-8, both printable on a PC and on an 8-bit terminal alike.
constexpr std::string_view PROBE_CHARACTER = "\xC3\xA9";
constexpr int PROBE_BYTES = static_cast<int>(PROBE_CHARACTER.size());
constexpr std::size_t MAX_REPORT = 16;  // ESC [ 9999 ; 9999 R and then some
constexpr int MAX_POSITION = 99999;     // no terminal is larger: a bigger number is no report

// Terminal names of the VT family: they take the form feed as a plain line feed.
constexpr std::array<std::string_view, 20> VT_NAMES = {
    "xterm",  "vt1",  "vt2",     "vt3",   "vt4",     "vt5",   "linux",
    "screen", "tmux", "rxvt",    "putty", "konsole", "gnome", "alacritty",
    "kitty",  "foot", "wezterm", "iterm", "mintty",  "st-"};

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool is_vt_name(std::string_view name) {
    const std::string n = lower(name);
    // Matched whole, because as a prefix it would take in unrelated names; st-256color is caught
    // by "st-" in the table.
    if (n == "st") return true;
    for (std::string_view prefix : VT_NAMES) {
        if (n.starts_with(prefix)) return true;
    }
    return false;
}

// Whether `text` is a whole report, the start of one (nullopt), or no report (false).
std::optional<bool> parse_report(std::string_view text, CursorReport& report) {
    if (text.empty() || text[0] != ascii::ESC) return false;
    if (text.size() == 1) return std::nullopt;
    if (text[1] != '[') return false;
    int numbers[2] = {0, 0};
    int which = 0;
    bool digits = false;
    for (std::size_t i = 2; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            // Tested before the multiplication, so a long run of digits cannot overflow int.
            if (numbers[which] > MAX_POSITION) return false;
            numbers[which] = numbers[which] * 10 + (c - '0');
            digits = true;
        } else if (c == ';' && which == 0 && digits) {
            which = 1;
            digits = false;
        } else if (c == 'R' && which == 1 && digits) {
            report = {numbers[0], numbers[1]};
            return true;
        } else {
            return false;
        }
    }
    // Undecided at 15 bytes means wait for more; at 16 the text is given up, so the caller's keys
    // are not held back for ever.
    return text.size() < MAX_REPORT ? std::nullopt : std::optional<bool>(false);
}

}  // namespace

std::string terminal_probe() {
    // Black on black, so that the probe's character leaves nothing a caller can see.
    std::string probe = "\r";
    csi_append(probe,
               {sgr::RESET, sgr::FOREGROUND + ansi_hue(pc_colour::BLACK),
                sgr::BACKGROUND + ansi_hue(pc_colour::BLACK)},
               'm');
    probe += csi_seq::REPORT_CURSOR;
    probe += PROBE_CHARACTER;
    probe += csi_seq::REPORT_CURSOR;
    probe += "\r";
    // An 8-bit terminal draws the character as two cells, so two spaces wipe it in either case.
    probe += std::string(static_cast<std::size_t>(PROBE_BYTES), ' ');
    probe += "\r";
    probe += csi_seq::SGR_RESET;
    return probe;
}

void ProbeAnswers::pass_on(std::string_view typed, std::string& passed_on) {
    // typed_ never passes PROBE_TYPED_MAX, so this cannot wrap below zero; typing beyond the limit
    // is dropped.
    const std::size_t room = PROBE_TYPED_MAX - typed_;
    const std::size_t kept = typed.size() < room ? typed.size() : room;
    passed_on.append(typed.substr(0, kept));
    typed_ += kept;
}

void ProbeAnswers::take(std::string_view data, std::string& passed_on) {
    for (char c : data) {
        if (held_.empty() && (c != ascii::ESC || count_ >= 2)) {
            pass_on(std::string_view(&c, 1), passed_on);
            continue;
        }
        held_.push_back(c);
        CursorReport report;
        const std::optional<bool> whole = parse_report(held_, report);
        if (!whole.has_value()) continue;
        if (*whole) {
            reports_[count_++] = report;
        } else {
            // An arrow key, ESC [ A, fails at the A, and all three bytes are passed on in order.
            pass_on(held_, passed_on);
        }
        held_.clear();
    }
}

void ProbeAnswers::finish(std::string& passed_on) {
    pass_on(held_, passed_on);
    held_.clear();
}

std::optional<int> ProbeAnswers::column_step() const {
    // Different rows mean the cursor wrapped, and then the columns cannot be compared.
    if (count_ < 2 || reports_[0].row != reports_[1].row) return std::nullopt;
    // From column 1, a UTF-8 terminal reports 2 next, a step of 1; an 8-bit one reports 3, a step
    // of 2.
    return reports_[1].column - reports_[0].column;
}

TerminalProfile decide_terminal_profile(const std::optional<std::string>& terminal_type,
                                        bool answered, std::optional<int> column_step) {
    // The measured step outranks the name: an xterm with a step of 2 becomes vt, not utf8.
    if (column_step == 1) return TerminalProfile::utf8;
    const bool vt_family = terminal_type && is_vt_name(*terminal_type);
    return answered || vt_family ? TerminalProfile::vt : TerminalProfile::cp437;
}
