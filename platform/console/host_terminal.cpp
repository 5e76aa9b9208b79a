#include "platform/console/host_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/ascii.h"
#include "platform/console/host_keys.h"
#include "platform/console/host_restore.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/console/title_line.h"
#include "platform/control_sequences.h"
#include "platform/cp437.h"
#include "platform/events.h"
#include "platform/pc_colours.h"
#include "platform/process.h"
#include "platform/speaker.h"

// The wide-character API of ncursesw. Included last: its macros (erase, clear, move, ...)
// would otherwise reach the standard headers.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

namespace {

// Long enough for a terminal's escape sequence to arrive in one piece, short enough that a lone
// ESC feels immediate.
constexpr int ESCAPE_DELAY_MS = 25;
// How often the size of a terminal that sends us no SIGWINCH is looked at.
constexpr auto SIZE_WATCH_INTERVAL = std::chrono::milliseconds(250);
// Bounds one poll, so a flood of line noise cannot keep the program from running.
constexpr int MAX_KEYS_PER_POLL = 4096;

constexpr std::uint8_t PC_ESCAPE = ascii::ESC;

constexpr unsigned PC_BRIGHT = 8;
constexpr unsigned PC_LIGHT_GREY = 7;
constexpr std::uint8_t ATTR_FORE_MASK = 0x0F;
constexpr std::uint8_t ATTR_BACK_MASK = 0x07;
constexpr int ATTR_BACK_SHIFT = 4;
constexpr std::uint8_t ATTR_BLINK = 0x80;

enum class ColourScheme {
    None,     // monochrome: bold for bright, reverse for a coloured background
    Eight,    // 8 colour pairs per background, bold for bright foregrounds
    Sixteen,  // one pair for each of the 16 x 8 foreground/background combinations
};

struct PaintedCursor {
    int column = 0;
    int row = 0;
    CursorShape shape = CursorShape::Hidden;
    bool operator==(const PaintedCursor&) const = default;
};

struct HostTerminal {
    SCREEN* term = nullptr;
    FILE* input = nullptr;
    FILE* output = nullptr;
    bool own_files = false;  // opened from a device path, closed by host_close
    int input_fd = -1;
    int output_fd = -1;
    bool input_lost = false;      // hung up: nothing more to wait for
    bool keys_left_over = false;  // a poll stopped at its bound with keys still to read
    // The key read after an ESC to see whether it made an ALT-letter, when it did not.
    TerminalKey read_ahead{};
    bool read_ahead_held = false;
    termios saved_mode{};
    bool suspended = false;
    ColourScheme colours = ColourScheme::None;
    std::array<wchar_t, 256> glyphs{};

    // What the terminal shows now, so a paint sends only what changed.
    std::array<ScreenCell, SCREEN_COLUMNS * SCREEN_MAX_ROWS> painted{};
    bool painted_valid = false;
    int painted_rows = 0;
    std::uint64_t painted_generation = 0;
    PaintedCursor painted_cursor{};
    bool cursor_valid = false;

    // The too-small notice on show (rows needed, terminal lines and columns), and the rows
    // the window-size request last asked for.
    bool notice_shown = false;
    int notice_rows = 0, notice_lines = 0, notice_columns = 0;
    int requested_rows = 0;

    // A 25-row screen on a terminal of 24 lines: the bottom row in the title instead.
    bool takes_titles = false;
    bool title_saved = false;
    std::string painted_title;
};

HostTerminal host;

// A terminal given by device path is not our controlling terminal, so its resizes send no
// SIGWINCH to wake a wait for keys. This thread compares its size with the one painted for and
// wakes the waits when they differ; the next key poll then repaints.
std::jthread size_watch;
// The size curses works with (rows << 16 | columns), kept by the main thread.
std::atomic<unsigned> painted_size{0};

unsigned packed_size(unsigned rows, unsigned columns) {
    return rows << 16 | columns;
}

void start_size_watch(int fd) {
    size_watch = std::jthread([fd](std::stop_token stop) {
        std::mutex mutex;
        std::condition_variable_any sleeper;
        unsigned reported = 0;
        std::unique_lock lock(mutex);
        while (!sleeper.wait_for(lock, stop, SIZE_WATCH_INTERVAL, [] { return false; }) &&
               !stop.stop_requested()) {
            winsize now{};
            if (ioctl(fd, TIOCGWINSZ, &now) != 0) continue;
            const unsigned size = packed_size(now.ws_row, now.ws_col);
            if (size == painted_size) {
                reported = 0;
            } else if (size != reported) {
                reported = size;
                event_notify();
            }
        }
    });
}

void stop_size_watch() {
    if (!size_watch.joinable()) return;
    size_watch.request_stop();
    size_watch.join();
}

bool locale_is_utf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// The glyphs need a UTF-8 character type; the user's locale first, else the one every C
// library has. Without either the character type stays as it was (the glyphs then fall back
// to ASCII stand-ins). Only the character type: the programs' text does not depend on it.
void choose_utf8_ctype() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string previous = current != nullptr ? current : "C";
    if (std::setlocale(LC_CTYPE, "") != nullptr && locale_is_utf8()) return;
    if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr && locale_is_utf8()) return;
    std::setlocale(LC_CTYPE, previous.c_str());
}

// Stand-ins where the terminal cannot show a glyph in one column.
wchar_t ascii_stand_in(std::uint8_t code) {
    switch (code) {
        case 0xB3:
        case 0xBA:
            return L'|';
        case 0xC4:
        case 0xCD:
            return L'-';
        case 0xB0:
        case 0xB1:
        case 0xB2:
        case 0xDB:
        case 0xDC:
        case 0xDD:
        case 0xDE:
        case 0xDF:
            return L'#';
        default:
            return code >= 0xB4 && code <= 0xDA ? L'+' : L'?';
    }
}

void build_glyphs() {
    for (unsigned code = 0; code < host.glyphs.size(); ++code) {
        const auto byte = static_cast<std::uint8_t>(code);
        const auto glyph = static_cast<wchar_t>(cp437_to_unicode(byte));
        host.glyphs[code] = wcwidth(glyph) == 1 ? glyph : ascii_stand_in(byte);
    }
}

// A PC colour 0-15 as the terminal's colour number: the same hue, the bright ones 8 higher.
short ansi_colour(unsigned pc_colour) {
    return static_cast<short>(static_cast<unsigned>(ansi_hue(static_cast<int>(pc_colour))) +
                              (pc_colour & PC_BRIGHT));
}

// The colour pair of a foreground/background combination. Pair 0 cannot be redefined, only
// given explicit colours, so it takes light grey on black (the PC's usual text) and lends its
// number to black on black: terminals with exactly 64 (or 128) pairs get every combination.
short colour_pair(unsigned fore, unsigned back, unsigned fores) {
    const unsigned combination = fore + fores * back;
    const unsigned light_grey_on_black = PC_LIGHT_GREY;
    if (combination == light_grey_on_black) return 0;
    return static_cast<short>(combination == 0 ? light_grey_on_black : combination);
}

void init_colour_pairs() {
    host.colours = ColourScheme::None;
    if (!has_colors() || start_color() == ERR) return;
    unsigned fores = 0;
    if (COLORS >= 16 && COLOR_PAIRS >= 16 * 8) {
        host.colours = ColourScheme::Sixteen;
        fores = 16;
    } else if (COLORS >= 8 && COLOR_PAIRS >= 8 * 8) {
        host.colours = ColourScheme::Eight;
        fores = 8;
    } else {
        return;
    }
    assume_default_colors(ansi_colour(PC_LIGHT_GREY), ansi_colour(0));
    for (unsigned back = 0; back < 8; ++back) {
        for (unsigned fore = 0; fore < fores; ++fore) {
            const short pair = colour_pair(fore, back, fores);
            if (pair != 0) init_pair(pair, ansi_colour(fore), ansi_colour(back));
        }
    }
}

void forget_painted() {
    host.painted_valid = false;
    host.cursor_valid = false;
}

// The terminal's real size, asked of the device itself: a terminal that is not our
// controlling terminal sends no SIGWINCH. True when the size changed.
bool follow_terminal_size() {
    winsize size{};
    if (ioctl(host.output_fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
        return false;
    }
    if (size.ws_row == LINES && size.ws_col == COLS) return false;
    resize_term(size.ws_row, size.ws_col);
    painted_size = packed_size(static_cast<unsigned>(LINES), static_cast<unsigned>(COLS));
    forget_painted();
    return true;
}

cchar_t cell_glyph(const ScreenCell& cell) {
    const unsigned fore = cell.attr & ATTR_FORE_MASK;
    const unsigned back = (cell.attr >> ATTR_BACK_SHIFT) & ATTR_BACK_MASK;
    attr_t attrs = A_NORMAL;
    short pair = 0;
    switch (host.colours) {
        case ColourScheme::Sixteen:
            pair = colour_pair(fore, back, 16);
            break;
        case ColourScheme::Eight:
            pair = colour_pair(fore % 8, back, 8);
            if ((fore & PC_BRIGHT) != 0) attrs |= A_BOLD;
            break;
        case ColourScheme::None:
            if ((fore & PC_BRIGHT) != 0) attrs |= A_BOLD;
            if (back != 0) attrs |= A_REVERSE;
            break;
    }
    if ((cell.attr & ATTR_BLINK) != 0) attrs |= A_BLINK;
    const wchar_t text[2] = {host.glyphs[cell.ch], L'\0'};
    cchar_t glyph{};
    setcchar(&glyph, text, attrs, pair, nullptr);
    return glyph;
}

void paint_cells(int rows) {
    const bool all = !host.painted_valid || host.painted_rows != rows;
    if (all) werase(stdscr);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < SCREEN_COLUMNS; ++column) {
            const std::size_t index = static_cast<std::size_t>(row * SCREEN_COLUMNS + column);
            const ScreenCell& cell = screen.cells[index];
            if (!all && host.painted[index] == cell) continue;
            const cchar_t glyph = cell_glyph(cell);
            // The bottom-right corner reports ERR (the cursor cannot move past it) yet is drawn.
            mvwadd_wch(stdscr, row, column, &glyph);
            host.painted[index] = cell;
        }
    }
    host.painted_valid = true;
    host.painted_rows = rows;
}

void paint_cursor(const PaintedCursor& cursor) {
    wmove(stdscr, cursor.row - 1, cursor.column - 1);
    const bool same_shape = host.cursor_valid && host.painted_cursor.shape == cursor.shape;
    if (!same_shape) curs_set(cursor.shape == CursorShape::Hidden ? 0 : 1);
    host.painted_cursor = cursor;
    host.cursor_valid = true;
}

void flush_output() {
    wnoutrefresh(stdscr);
    doupdate();
    std::fflush(host.output);
}

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// xterm and most emulators grow their window on this request; the others ignore it.
void request_window_size(int rows) {
    if (host.requested_rows == rows) return;
    host.requested_rows = rows;
    const std::string request =
        csi({8, std::max(rows, LINES), std::max(SCREEN_COLUMNS, COLS)}, 't');
    flush_output();
    write_all(host.output_fd, request);
}

// Lays the notice out word by word in whatever space there is, down to a single cell.
void draw_wrapped(std::string_view text, int lines, int columns) {
    int row = 0;
    int column = 0;
    while (!text.empty() && row < lines) {
        const std::size_t space = text.find(' ');
        std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
        while (!word.empty() && row < lines) {
            if (column > 0 && column + static_cast<int>(word.size()) > columns) {
                ++row;
                column = 0;
                continue;
            }
            const int room = columns - column;
            const int part = std::min(room, static_cast<int>(word.size()));
            mvwaddnstr(stdscr, row, column, word.data(), part);
            word.remove_prefix(static_cast<std::size_t>(part));
            column += part + 1;
            if (!word.empty() || column >= columns) {
                ++row;
                column = 0;
            }
        }
    }
}

// The rows the terminal shows: all of them, or all but the bottom one of a 25-row screen on a
// terminal one line short, whose bottom row goes to the title.
int minimum_rows(int rows) {
    constexpr int NORMAL_ROWS = 25;
    return rows == NORMAL_ROWS && host.takes_titles ? rows - 1 : rows;
}

int shown_rows(int rows) {
    return LINES < rows ? minimum_rows(rows) : rows;
}

void paint_title(int rows, int shown) {
    const std::string title =
        shown < rows
            ? title_from_row(&screen.cells[static_cast<std::size_t>(shown * SCREEN_COLUMNS)],
                             SCREEN_COLUMNS)
            : std::string();
    if (title == host.painted_title) return;
    host.painted_title = title;
    flush_output();
    if (!host.title_saved) {
        write_all(host.output_fd, TITLE_SAVE);
        host.title_saved = true;
    }
    write_all(host.output_fd, title.empty() ? std::string(TITLE_RESTORE) + std::string(TITLE_SAVE)
                                            : title_sequence(title));
}

void restore_title() {
    if (!host.title_saved) return;
    write_all(host.output_fd, TITLE_RESTORE);
    host.title_saved = false;
    host.painted_title.clear();
}

void show_size_notice(int rows) {
    const bool same = host.notice_shown && host.notice_rows == rows && host.notice_lines == LINES &&
                      host.notice_columns == COLS;
    if (same) return;
    const std::string notice = "Tamble needs a terminal of at least " +
                               std::to_string(SCREEN_COLUMNS) + "x" + std::to_string(rows) +
                               "; this one is " + std::to_string(COLS) + "x" +
                               std::to_string(LINES) + ". Please enlarge it, or press Q to leave.";
    wattrset(stdscr, A_NORMAL);
    werase(stdscr);
    draw_wrapped(notice, LINES, COLS);
    curs_set(0);
    flush_output();
    forget_painted();
    host.notice_shown = true;
    host.notice_rows = rows;
    host.notice_lines = LINES;
    host.notice_columns = COLS;
}

void paint(bool force) {
    if (host.term == nullptr || host.suspended) return;
    if (follow_terminal_size()) force = true;
    if (force) {
        // The terminal may hold anything now (a resize, a child's output): draw it all.
        clearok(curscr, TRUE);
        forget_painted();
        host.notice_shown = false;
    }
    const int rows = std::clamp(screen.rows, 1, SCREEN_MAX_ROWS);
    const int shown = shown_rows(rows);
    if (LINES < shown || COLS < SCREEN_COLUMNS) {
        request_window_size(rows);
        show_size_notice(minimum_rows(rows));
        return;
    }
    if (host.notice_shown) {
        host.notice_shown = false;
        forget_painted();
    }
    const PaintedCursor cursor{std::clamp(screen.cursor_column, 1, SCREEN_COLUMNS),
                               std::clamp(screen.cursor_row, 1, shown), screen.cursor_shape};
    const bool unchanged = host.painted_valid && host.cursor_valid &&
                           host.painted_generation == screen.generation &&
                           host.painted_rows == shown && host.painted_cursor == cursor;
    if (unchanged) return;
    paint_cells(shown);
    paint_cursor(cursor);
    host.painted_generation = screen.generation;
    flush_output();
    paint_title(rows, shown);
}

void close_files() {
    if (host.own_files) {
        if (host.input != nullptr) std::fclose(host.input);
        if (host.output != nullptr) std::fclose(host.output);
    }
    host.input = nullptr;
    host.output = nullptr;
    host.own_files = false;
    host.input_fd = -1;
    host.output_fd = -1;
}

bool open_files(const std::string& device) {
    if (device.empty()) {
        if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) return false;
        host.input = stdin;
        host.output = stdout;
        host.own_files = false;
        host.input_fd = STDIN_FILENO;
        host.output_fd = STDOUT_FILENO;
        return true;
    }
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    const int out_fd = isatty(fd) != 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (out_fd < 0) {
        close(fd);
        return false;
    }
    host.own_files = true;
    host.input = fdopen(fd, "r");
    host.output = fdopen(out_fd, "w");
    if (host.input == nullptr || host.output == nullptr) {
        if (host.input == nullptr) close(fd);
        if (host.output == nullptr) close(out_fd);
        close_files();
        return false;
    }
    host.input_fd = fd;
    host.output_fd = out_fd;
    return true;
}

}  // namespace

bool host_open(const std::string& device) {
    if (host.term != nullptr) return true;
    if (!open_files(device)) return false;
    if (tcgetattr(host.input_fd, &host.saved_mode) != 0) {
        close_files();
        return false;
    }
    choose_utf8_ctype();
    // The window size from the device wins over LINES and COLUMNS left in the environment.
    use_tioctl(TRUE);
    host.term = newterm(nullptr, host.output, host.input);
    if (host.term == nullptr) {
        close_files();
        return false;
    }
    set_term(host.term);
    if (!host_has_capability("cup")) {
        // A terminal that cannot place the cursor (dumb, a printer) cannot show the screen.
        endwin();
        delscreen(host.term);
        host.term = nullptr;
        tcsetattr(host.input_fd, TCSADRAIN, &host.saved_mode);
        close_files();
        return false;
    }
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    set_escdelay(ESCAPE_DELAY_MS);
    host_keys_define_common();
    init_colour_pairs();
    build_glyphs();
    host.suspended = false;
    host.input_lost = false;
    host.keys_left_over = false;
    host.read_ahead_held = false;
    host.notice_shown = false;
    host.requested_rows = 0;
    host.title_saved = false;
    host.painted_title.clear();
    {
        const char* term_name = std::getenv("TERM");
        host.takes_titles = terminal_takes_titles(term_name ? term_name : "");
    }
    forget_painted();
    host_restore_arm(host.output_fd, host.input_fd, host.saved_mode);
    process_add_restorer(host_emergency_restore);
    process_add_stop_handlers(host_stop_restore, host_continue_restore);
    speaker_set_bell(host_bell);
    painted_size = packed_size(static_cast<unsigned>(LINES), static_cast<unsigned>(COLS));
    if (host.own_files) start_size_watch(host.output_fd);
    return true;
}

void host_close() {
    if (host.term == nullptr) return;
    host_restore_disarm();
    stop_size_watch();
    if (!host.suspended) {
        restore_title();
        endwin();
    }
    delscreen(host.term);
    host.term = nullptr;
    tcsetattr(host.input_fd, TCSADRAIN, &host.saved_mode);
    close_files();
}

bool host_is_open() {
    return host.term != nullptr;
}

void host_paint() {
    paint(false);
}

void host_poll_keys() {
    if (host.term == nullptr || host.suspended || host.input_lost) return;
    // Back from a stop: whatever ran meanwhile may have drawn anything there.
    if (host_restore_take_repaint()) paint(true);
    if (follow_terminal_size()) paint(true);
    // The programs ask for keys often; most times there are none, and one poll says so.
    pollfd ready{host.input_fd, POLLIN, 0};
    if (!host.keys_left_over && poll(&ready, 1, 0) <= 0) return;
    host.keys_left_over = false;
    bool read_any = false;
    for (int count = 0;; ++count) {
        // Checked before a key is read, so stopping here never drops one.
        if (count == MAX_KEYS_PER_POLL) {
            host.keys_left_over = true;
            break;
        }
        TerminalKey key;
        if (host.read_ahead_held) {
            key = host.read_ahead;
            host.read_ahead_held = false;
        } else if (!host_keys_read(key)) {
            break;
        }
        read_any = true;
        if (host.notice_shown && !(key.function && key.value == KEY_RESIZE)) {
            // Keys for a screen nobody can see are dropped; the leave keys end the run the
            // program's own way, as an interrupt does.
            if (host_keys_leave_notice(key)) process_request_end();
        } else if (key.function && key.value == KEY_RESIZE) {
            painted_size = packed_size(static_cast<unsigned>(LINES), static_cast<unsigned>(COLS));
            paint(true);
        } else if (key.function) {
            host_keys_push_function(key.value);
        } else if (key.value == PC_ESCAPE) {
            // The terminal sends ALT-letter as ESC and the letter together.
            TerminalKey next;
            const bool more = host_keys_read(next);
            if (more && host_keys_ascii_letter(next)) {
                keyboard_push_extended(alt_scan_code(static_cast<char>(next.value)));
            } else {
                keyboard_push(PC_ESCAPE);
                if (more) {
                    host.read_ahead = next;
                    host.read_ahead_held = true;
                }
            }
        } else {
            host_keys_push_character(key.value);
        }
    }
    // Keys are read here from a wait's own hook too, after the waiter found the queue empty: the
    // wake makes that wait look again instead of sleeping on a terminal just drained.
    if (read_any) event_notify();
    // A hung-up terminal reads as ready for ever; waiting on it would spin. Keys left to read
    // come first.
    if (!host.keys_left_over && (ready.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        host.input_lost = true;
    }
}

int host_input_fd() {
    if (host.term == nullptr || host.input_lost) return -1;
    return host.input_fd;
}

void host_suspend() {
    if (host.term == nullptr || host.suspended) return;
    host_restore_disarm();
    restore_title();
    endwin();
    host.suspended = true;
}

void host_resume() {
    if (host.term == nullptr || !host.suspended) return;
    host.suspended = false;
    reset_prog_mode();
    clearok(curscr, TRUE);
    host_restore_arm(host.output_fd, host.input_fd, host.saved_mode);
    paint(true);
}

void host_bell() {
    if (host.term == nullptr || host.suspended) return;
    beep();
}

bool host_descriptors(int& input_fd, int& output_fd) {
    if (host.term == nullptr || host.input_lost) return false;
    input_fd = host.input_fd;
    output_fd = host.output_fd;
    return true;
}
