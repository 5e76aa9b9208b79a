#include "door/display_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "door/door_info.h"
#include "door/door_log.h"
#include "door/terminal.h"
#include "platform/ascii.h"
#include "platform/console/screen.h"
#include "platform/dos/dos_files.h"
#include "serial/port.h"

namespace {

constexpr char PAUSE_KEY = ascii::CTRL_S;
constexpr char ABORT_KEY = ascii::CTRL_K;
constexpr char BREAK_KEY = ascii::CTRL_C;
// The caller sees the prompt after every 23 line feeds.
constexpr int PROMPT_AT_LINE = 24;
constexpr std::string_view PAGE_PROMPT = "Continue,Stop,Non-stop ? ";
// One more than the prompt is long, so the caller's cursor surely reaches its start.
constexpr std::size_t PROMPT_BACKSPACES = 26;
// Screen and text files are a few KB, rarely a few hundred; this would take a 115200 bps line
// over twenty minutes, so a file larger is no screen file but a mistake.
constexpr std::size_t SCREEN_FILE_LIMIT = 16 << 20;
// The longest run looked at between two key checks: more than a line takes at once, and a
// bound on what is searched for the run's end when the line takes less.
constexpr std::size_t RUN_LIMIT = 64 << 10;
// What is read of the file at a time: a run's worth.
constexpr std::size_t PIECE_BYTES = RUN_LIMIT;

// The terminal settings a display changes, put back on every way out.
class DisplaySettings {
  public:
    DisplaySettings() : more_enabled_(terminal.more_enabled), local_ansi_(terminal.local_ansi) {
        terminal.more_enabled = false;
        terminal.local_ansi = true;
    }
    ~DisplaySettings() {
        terminal.more_enabled = more_enabled_;
        terminal.local_ansi = local_ansi_;
    }
    DisplaySettings(const DisplaySettings&) = delete;
    DisplaySettings& operator=(const DisplaySettings&) = delete;

  private:
    bool more_enabled_;
    bool local_ansi_;
};

struct PageAnswer {
    bool stop = false;
    bool nonstop = false;
};

PageAnswer page_prompt() {
    door_write(PAGE_PROMPT);
    const char answer = door_read_key();
    door_write(std::string(PROMPT_BACKSPACES, ascii::BS));
    screen_clear_eol();
    return {answer == 'S' || answer == 's', answer == 'N' || answer == 'n'};
}

// How far from `start` the bytes can go out as one run, as the byte-at-a-time display would
// send them with no key in between: up to the end, up to and including the line feed after
// which the page prompt is due, and up to and including a shift-out, which may end a piece of
// ANSI music that plays on the local side before the caller gets anything after it.
std::size_t run_end(std::string_view contents, std::size_t start, std::size_t end,
                    int line_feeds_left) {
    end = std::min(end, start + RUN_LIMIT);
    const char* base = contents.data();
    if (const void* so = std::memchr(base + start, ascii::SO, end - start))
        end = static_cast<std::size_t>(static_cast<const char*>(so) - base) + 1;
    if (line_feeds_left < 0) return end;
    std::size_t at = start;
    for (int left = line_feeds_left; left > 0; --left) {
        const void* lf = std::memchr(base + at, ascii::LF, end - at);
        if (!lf) return end;
        at = static_cast<std::size_t>(static_cast<const char*>(lf) - base) + 1;
    }
    return at;
}

int line_feeds_in(std::string_view text) {
    // Counted in blocks a byte can count, which the compiler does sixteen or more at a time.
    constexpr std::size_t BLOCK = 255;
    int count = 0;
    for (std::size_t at = 0; at < text.size(); at += BLOCK) {
        const std::string_view block = text.substr(at, BLOCK);
        std::uint8_t in_block = 0;
        for (const char c : block)
            in_block = static_cast<std::uint8_t>(in_block + (c == ascii::LF));
        count += in_block;
    }
    return count;
}

// Where a display stands between two pieces of the file.
struct DisplayProgress {
    bool nonstop = false;
    bool stopped = false;
    int page_lines = 1;
    char control_key = ' ';
    char last = 0;
};

// Shows one piece of the file; false when the display was aborted.
bool show_piece(std::string_view text, DisplayProgress& p) {
    const std::size_t end = text.size();
    std::size_t pos = 0;
    while (pos < end && !p.stopped) {
        if (p.last == ascii::LF && !p.nonstop) ++p.page_lines;
        if (p.page_lines == PROMPT_AT_LINE && !p.nonstop) {
            p.page_lines = 1;
            const PageAnswer answer = page_prompt();
            p.stopped = answer.stop;
            p.nonstop = answer.nonstop;
        }
        const std::size_t start = pos;
        const bool key_came = door_key_waiting();
        if (key_came) p.control_key = door_read_key();
        if (p.control_key == PAUSE_KEY) p.control_key = door_read_key();
        if (p.control_key == ABORT_KEY || p.control_key == BREAK_KEY) {
            if (!door_info.local_mode) port_purge_output();
            door_writeln("");
            return false;
        }
        if (p.stopped) break;
        // With no key in the way, the bytes after this one would each find none either (a key
        // that comes meanwhile is seen before the next run), so they go out with it, as far as
        // the port takes them now; a paused display waits for a key before every byte.
        std::size_t sent = 0;
        if (!key_came && p.control_key != PAUSE_KEY) {
            const int line_feeds_left = p.nonstop ? -1 : PROMPT_AT_LINE - p.page_lines;
            const std::size_t stop = run_end(text, start, end, line_feeds_left);
            sent = door_write_some(text.substr(start, stop - start));
            if (!p.nonstop && sent > 1) p.page_lines += line_feeds_in(text.substr(start, sent - 1));
        }
        if (sent == 0) {
            door_write(text.substr(start, 1));  // waits for room, as any byte may
            sent = 1;
        }
        pos = start + sent;
        p.last = text[pos - 1];
    }
    return true;
}

// Shows the file; false when it was missing or the display was aborted, which leave the colour
// as it stands.
bool show_contents(std::string_view name) {
    // The file is read as it is shown, a piece at a time, as `cat` would: megabytes never sit in
    // fresh memory the kernel has to clear first, and a piece stays in the processor's cache
    // while it is drawn and sent.
    DosFileReader file;
    const auto piece = std::make_unique_for_overwrite<char[]>(PIECE_BYTES);
    std::size_t got = 0;
    int error = file.open(name, SCREEN_FILE_LIMIT);
    if (error == dos_error::NONE) error = file.read_some(piece.get(), PIECE_BYTES, got);
    if (error != dos_error::NONE) {
        report_io_failure();
        door_writeln("File " + std::string(name) + " missing - please inform sysop");
        return false;
    }
    DisplayProgress progress;
    while (got > 0 && !progress.stopped) {
        std::string_view text(piece.get(), got);
        const std::size_t sub = text.find(ascii::SUB);
        if (sub != std::string_view::npos) text = text.substr(0, sub);
        if (!show_piece(text, progress)) return false;
        if (sub != std::string_view::npos) break;
        if (file.read_some(piece.get(), PIECE_BYTES, got) != dos_error::NONE) {
            // Part of it is on the caller's screen already: the display ends there, as a
            // stopped one does, and the sysop learns why.
            report_io_failure();
            return false;
        }
    }
    return true;
}

}  // namespace

void door_show_file(std::string_view name) {
    bool complete = false;
    {
        const DisplaySettings settings;
        complete = show_contents(name.substr(0, DOOR_STRING_LENGTH));
    }
    if (complete) door_fore(terminal.default_fore);
}
