/*
 * Models a text screen in memory: cells, cursor, window and colours. Text enters through
 * screen_write, which passes runs of glyphs to screen_write_glyphs and control bytes to
 * screen_write_char; both wrap at the window's right edge and scroll at its bottom through
 * line_feed. Cursor and window are stored as absolute positions counted from 1, while screen_goto
 * and the screen_where functions use window-relative ones. Beside each cell lies an asked
 * attribute, which can differ from the colour drawn. Changes raise the generation, by which the
 * host terminal's paint tells whether to redraw.
 */
#include "platform/console/screen.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/speaker.h"

TextScreen screen;

namespace {

// Turns 1-based positions into a 0-based offset, so column 1 of row 1 is 0 and column 1 of row 2
// is SCREEN_COLUMNS. Nothing is range-checked here; callers clamp or test first.
std::size_t index_of(int column, int row) {
    return static_cast<std::size_t>((row - 1) * SCREEN_COLUMNS + (column - 1));
}

ScreenCell& cell_at(TextScreen& s, int column, int row) {
    return s.cells[index_of(column, row)];
}

void put(TextScreen& s, int column, int row, std::uint8_t ch) {
    cell_at(s, column, row) = ScreenCell{ch, s.attr};
    s.asked_attrs[index_of(column, row)] = s.asked_attr;
}

// The host's paint returns early when the generation, cursor and row count match what it last
// showed, so an edit to the cells that skips this can stay invisible.
void changed(TextScreen& s) {
    ++s.generation;
}

void blank_span(TextScreen& s, int row, int from_column, int to_column) {
    for (int c = from_column; c <= to_column; ++c)
        put(s, c, row, ' ');
}

// Scrolls the window up one line; the new bottom line is blank in the current colours.
void scroll_window_up(TextScreen& s) {
    // Copying runs from the top down, so each line is read before it is overwritten. Lines above
    // drawn_from_row are not moved.
    for (int r = std::max(s.window_top, s.drawn_from_row); r < s.window_bottom; ++r)
        for (int c = s.window_left; c <= s.window_right; ++c) {
            cell_at(s, c, r) = cell_at(s, c, r + 1);
            s.asked_attrs[index_of(c, r)] = s.asked_attrs[index_of(c, r + 1)];
        }
    blank_span(s, s.window_bottom, s.window_left, s.window_right);
}

// Moves down only; the column is left to the caller, which is why a line end takes both CR and LF.
void line_feed(TextScreen& s) {
    if (s.cursor_row < s.window_bottom) {
        ++s.cursor_row;
    } else {
        scroll_window_up(s);
    }
}

bool in_window(const TextScreen& s, int column, int row) {
    return column >= s.window_left && column <= s.window_right && row >= s.window_top &&
           row <= s.window_bottom;
}

}  // namespace

void screen_reset(TextScreen& s) {
    screen = TextScreen{};
    for (auto& c : s.cells)
        c = ScreenCell{};
    changed(s);
}

void screen_write_char(TextScreen& s, std::uint8_t c) {
    // A cursor left outside the window (a window changed under it) is brought back in first.
    s.cursor_column = std::clamp(s.cursor_column, s.window_left, s.window_right);
    s.cursor_row = std::clamp(s.cursor_row, s.window_top, s.window_bottom);
    switch (c) {
        case ascii::CR:
            s.cursor_column = s.window_left;
            break;
        case ascii::LF:
            line_feed(s);
            break;
        case ascii::BS:  // left, nothing erased
            if (s.cursor_column > s.window_left) --s.cursor_column;
            break;
        case ascii::BEL:
            speaker_beep();
            return;
        default:
            // The wrap happens at once, not at the next character: a glyph in the last column
            // already moves the cursor to the next line, and on the bottom line it scrolls the
            // window.
            put(s, s.cursor_column, s.cursor_row, c);
            if (s.cursor_column < s.window_right) {
                ++s.cursor_column;
            } else {
                s.cursor_column = s.window_left;
                line_feed(s);
            }
            break;
    }
    changed(s);
}

// Draws every byte as a glyph, control codes included, one window line per pass. In a window of
// columns 1 to 10 with the cursor at 8, five glyphs split into three, a wrap, and two more,
// leaving the cursor at column 3.
void screen_write_glyphs(TextScreen& s, const std::uint8_t* glyphs, std::size_t count) {
    while (count > 0) {
        s.cursor_column = std::clamp(s.cursor_column, s.window_left, s.window_right);
        s.cursor_row = std::clamp(s.cursor_row, s.window_top, s.window_bottom);
        // Up to the window's right edge in one go.
        const std::size_t room = static_cast<std::size_t>(s.window_right - s.cursor_column) + 1;
        const std::size_t n = std::min(count, room);
        // Above drawn_from_row the glyphs are not stored, but the cursor still advances and wraps,
        // so later text lands in the right place.
        if (s.cursor_row >= s.drawn_from_row) {
            const std::size_t at = index_of(s.cursor_column, s.cursor_row);
            ScreenCell* cells = s.cells.data() + at;
            std::uint8_t* asked = s.asked_attrs.data() + at;
            const std::uint8_t attr = s.attr;
            const std::uint8_t asked_attr = s.asked_attr;
            // A few glyphs between two sequences, as a rule: one plain loop, no library call.
            for (std::size_t i = 0; i < n; ++i) {
                cells[i] = ScreenCell{glyphs[i], attr};
                asked[i] = asked_attr;
            }
        }
        s.cursor_column += static_cast<int>(n);
        if (s.cursor_column > s.window_right) {
            s.cursor_column = s.window_left;
            line_feed(s);
        }
        glyphs += n;
        count -= n;
    }
    changed(s);
}

void screen_write(TextScreen& s, std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t glyphs = at;
        while (glyphs < text.size() && !screen_is_control(bytes[glyphs]))
            ++glyphs;
        // An empty run means the byte at this position is a control code, so either branch moves
        // forward and the loop ends.
        if (glyphs > at) {
            screen_write_glyphs(s, bytes + at, glyphs - at);
            at = glyphs;
        } else {
            screen_write_char(s, bytes[at++]);
        }
    }
}

void screen_draw_from_row(TextScreen& s, int row) {
    s.drawn_from_row = std::clamp(row, 1, SCREEN_MAX_ROWS);
}

void screen_writeln(TextScreen& s, std::string_view text) {
    screen_write(s, text);
    screen_write_char(s, ascii::CR);
    screen_write_char(s, ascii::LF);
}

namespace {
// The old blink bit is masked off, so a plain colour also ends blinking. From 0x17, colour 14
// gives 0x1E and 142 (14 + 128) gives 0x9E.
std::uint8_t with_fore(std::uint8_t attr, int fore) {
    // Foreground bits 0-3; any higher bit (the runtime adds 128 for blink) sets blink.
    const int blink = (fore & ~0x0F) != 0 ? 0x80 : 0;
    return static_cast<std::uint8_t>((attr & 0x70) | (fore & 0x0F) | blink);
}

// Keeps foreground and blink and uses only the low three bits of the colour: 0x1E with background
// 4 becomes 0x4E.
std::uint8_t with_back(std::uint8_t attr, int back) {
    return static_cast<std::uint8_t>((attr & 0x8F) | ((back & 0x07) << 4));
}
}  // namespace

void screen_text_color(TextScreen& s, int fore) {
    s.attr = with_fore(s.attr, fore);
    s.asked_attr = with_fore(s.asked_attr, fore);
}

void screen_text_background(TextScreen& s, int back) {
    s.attr = with_back(s.attr, back);
    s.asked_attr = with_back(s.asked_attr, back);
}

// Changes only the asked attribute; glyphs written afterwards keep the drawn colour and record
// this one beside it.
void screen_ask_color(TextScreen& s, int fore) {
    s.asked_attr = with_fore(s.asked_attr, fore);
}

void screen_ask_background(TextScreen& s, int back) {
    s.asked_attr = with_back(s.asked_attr, back);
}

// Blink comes back as 128 on top of the colour, the form screen_text_color accepts, so a saved
// value can be set again unchanged.
int screen_fore(const TextScreen& s) {
    return (s.attr & 0x0F) | (s.attr & 0x80);
}
int screen_back(const TextScreen& s) {
    return (s.attr >> 4) & 0x07;
}

// Takes absolute coordinates, whatever window is in force. An impossible rectangle is ignored
// whole, leaving both window and cursor as they were.
void screen_window(TextScreen& s, int left, int top, int right, int bottom) {
    if (left < 1 || top < 1 || right > SCREEN_COLUMNS || bottom > s.rows || left > right ||
        top > bottom)
        return;
    s.window_left = left;
    s.window_top = top;
    s.window_right = right;
    s.window_bottom = bottom;
    s.cursor_column = left;
    s.cursor_row = top;
    changed(s);
}

void screen_goto(TextScreen& s, int column, int row) {
    // With the window's corner at column 5, row 3, a request for 2, 4 goes to column 6, row 6. A
    // target outside the window is ignored, not clamped.
    const int abs_column = s.window_left + column - 1;
    const int abs_row = s.window_top + row - 1;
    if (!in_window(s, abs_column, abs_row)) return;
    s.cursor_column = abs_column;
    s.cursor_row = abs_row;
    changed(s);
}

int screen_where_x(const TextScreen& s) {
    return s.cursor_column - s.window_left + 1;
}
int screen_where_y(const TextScreen& s) {
    return s.cursor_row - s.window_top + 1;
}

void screen_clear_window(TextScreen& s) {
    for (int r = std::max(s.window_top, s.drawn_from_row); r <= s.window_bottom; ++r)
        blank_span(s, r, s.window_left, s.window_right);
    s.cursor_column = s.window_left;
    s.cursor_row = s.window_top;
    changed(s);
}

void screen_clear_eol(TextScreen& s) {
    // A cursor outside the window would make the span blank cells that do not belong to it.
    if (!in_window(s, s.cursor_column, s.cursor_row)) return;
    blank_span(s, s.cursor_row, s.cursor_column, s.window_right);
    changed(s);
}

void screen_set_mode(TextScreen& s, ScreenMode mode) {
    s.mode = mode;
    // The row count must be set before window_bottom, which is taken from it.
    s.rows = mode == ScreenMode::Font8x8 ? SCREEN_MAX_ROWS : 25;
    s.attr = SCREEN_DEFAULT_ATTR;
    s.asked_attr = SCREEN_DEFAULT_ATTR;
    for (auto& c : s.cells)
        c = ScreenCell{};
    s.asked_attrs.fill(SCREEN_DEFAULT_ATTR);
    s.window_left = 1;
    s.window_top = 1;
    s.window_right = SCREEN_COLUMNS;
    s.window_bottom = s.rows;
    s.cursor_column = 1;
    s.cursor_row = 1;
    changed(s);
}

void screen_set_cursor(TextScreen& s, CursorShape shape) {
    s.cursor_shape = shape;
    changed(s);
}

// Cell i goes into bytes 2i (character) and 2i + 1 (attribute), with the asked attributes kept
// apart. The window, current colours and mode are not saved.
void screen_save(const TextScreen& s, SavedScreen& saved) {
    for (int i = 0; i < SCREEN_SAVE_BYTES / 2; ++i) {
        saved.bytes[static_cast<std::size_t>(2 * i)] = s.cells[static_cast<std::size_t>(i)].ch;
        saved.bytes[static_cast<std::size_t>(2 * i + 1)] =
            s.cells[static_cast<std::size_t>(i)].attr;
        saved.asked_attrs[static_cast<std::size_t>(i)] = s.asked_attrs[static_cast<std::size_t>(i)];
    }
    saved.column = s.cursor_column;
    saved.row = s.cursor_row;
}

void screen_restore(TextScreen& s, const SavedScreen& saved) {
    for (int i = 0; i < SCREEN_SAVE_BYTES / 2; ++i) {
        s.cells[static_cast<std::size_t>(i)] =
            ScreenCell{saved.bytes[static_cast<std::size_t>(2 * i)],
                       saved.bytes[static_cast<std::size_t>(2 * i + 1)]};
        s.asked_attrs[static_cast<std::size_t>(i)] = saved.asked_attrs[static_cast<std::size_t>(i)];
    }
    // The screen may have fewer rows now than when it was saved. The window is not consulted, so
    // the cursor can end up outside it until the next write pulls it back.
    s.cursor_column = std::clamp(saved.column, 1, SCREEN_COLUMNS);
    s.cursor_row = std::clamp(saved.row, 1, s.rows);
    changed(s);
}

// The reference is to the live cell, so later writes show through it; positions off the screen
// share one default cell.
const ScreenCell& screen_cell(const TextScreen& s, int column, int row) {
    static const ScreenCell outside{};
    if (column < 1 || column > SCREEN_COLUMNS || row < 1 || row > s.rows) return outside;
    return s.cells[index_of(column, row)];
}

std::uint8_t screen_asked_attr(const TextScreen& s, int column, int row) {
    if (column < 1 || column > SCREEN_COLUMNS || row < 1 || row > s.rows)
        return SCREEN_DEFAULT_ATTR;
    return s.asked_attrs[index_of(column, row)];
}

// The text is always SCREEN_COLUMNS bytes long, trailing blanks included, and holds the raw
// character codes without conversion.
std::string screen_row_text(const TextScreen& s, int row) {
    std::string text;
    for (int c = 1; c <= SCREEN_COLUMNS; ++c)
        text += static_cast<char>(screen_cell(s, c, row).ch);
    return text;
}
