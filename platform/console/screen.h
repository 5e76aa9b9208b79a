#pragma once
// The PC text screen: 80 columns by 25, 43 or 50 rows of cells (a code page 437 byte and a
// colour attribute), a text window, a cursor and the current colours. It behaves as the PC
// console does for a program writing to it; the host terminal only shows it. Tests read cells.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ascii.h"

inline constexpr int SCREEN_COLUMNS = 80;
inline constexpr int SCREEN_MAX_ROWS = 50;
// The part of video memory the sysop's help box and shell save: 80 x 25 cells of two bytes.
inline constexpr int SCREEN_SAVE_BYTES = 4000;

struct ScreenCell {
    std::uint8_t ch = ' ';
    // PC attribute: bits 0-3 foreground, bits 4-6 background, bit 7 blink.
    std::uint8_t attr = 0x07;
    bool operator==(const ScreenCell&) const = default;
};

// The text modes a program can select: 25 rows, or the 8x8-font mode (50 rows on VGA).
enum class ScreenMode : std::uint8_t { Color80x25 = 3, Font8x8 = 0x40 };

enum class CursorShape : std::uint8_t { Hidden, Underline };

inline constexpr std::uint8_t SCREEN_DEFAULT_ATTR = 0x07;

using ScreenAttrs = std::array<std::uint8_t, SCREEN_COLUMNS * SCREEN_MAX_ROWS>;

struct SavedScreen {
    std::array<std::uint8_t, SCREEN_SAVE_BYTES> bytes{};
    // The asked colours of the same cells (below).
    std::array<std::uint8_t, SCREEN_SAVE_BYTES / 2> asked_attrs{};
    int column = 1;
    int row = 1;
};

struct TextScreen {
    int rows = 25;
    ScreenMode mode = ScreenMode::Color80x25;
    std::array<ScreenCell, SCREEN_COLUMNS * SCREEN_MAX_ROWS> cells{};
    // Window in absolute screen coordinates, 1-based and inclusive.
    int window_left = 1, window_top = 1, window_right = SCREEN_COLUMNS, window_bottom = 25;
    // Cursor in absolute screen coordinates.
    int cursor_column = 1, cursor_row = 1;
    CursorShape cursor_shape = CursorShape::Underline;
    std::uint8_t attr = SCREEN_DEFAULT_ATTR;
    // The colours the program asked for, beside the ones shown: a screen that keeps its own
    // colours (a door's MONO) still knows how each cell looks where every colour was taken.
    std::uint8_t asked_attr = SCREEN_DEFAULT_ATTR;
    ScreenAttrs asked_attrs = [] {
        ScreenAttrs attrs{};
        attrs.fill(SCREEN_DEFAULT_ATTR);
        return attrs;
    }();
    // Rows above this one are not drawn (see screen_draw_from_row).
    int drawn_from_row = 1;
    // Bumped on every change, so the host knows whether to repaint.
    std::uint64_t generation = 0;
};

// The program's screen, which the console shows. Every function below has a form that takes the
// screen it works on (a test's own, a second one beside the program's) and one for this one.
extern TextScreen screen;

// Back to a cleared 80x25 screen in light grey on black, cursor at the top left.
void screen_reset(TextScreen& s);

// Writing at the cursor, as the PC console does: CR, LF, BS (left, no erase), BEL (a tone),
// every other byte its glyph; wrap after the window's last column, scroll at its bottom.
void screen_write_char(TextScreen& s, std::uint8_t c);
void screen_write(TextScreen& s, std::string_view text);
// The bytes screen_write_char acts on instead of drawing them: CR, LF, BS and BEL.
constexpr bool screen_is_control(std::uint8_t c) {
    return c < 16 && ((1u << c) & (1u << ascii::CR | 1u << ascii::LF | 1u << ascii::BS |
                                   1u << ascii::BEL)) != 0;
}
// Glyphs only (no screen_is_control byte among them), each drawn as screen_write_char draws it.
void screen_write_glyphs(TextScreen& s, const std::uint8_t* glyphs, std::size_t count);
// The same, inline where a run of glyphs stops short of the window's right edge (nearly all runs
// between two sequences of ANSI art): no call, no wrap to look after.
inline void screen_write_short_glyphs(TextScreen& s, const std::uint8_t* glyphs,
                                      std::size_t count) {
    const int column = s.cursor_column, row = s.cursor_row;
    if (column < s.window_left || column > s.window_right || row < s.window_top ||
        row > s.window_bottom || count > static_cast<std::size_t>(s.window_right - column)) {
        screen_write_glyphs(s, glyphs, count);
        return;
    }
    if (row >= s.drawn_from_row) {
        const auto at = static_cast<std::size_t>((row - 1) * SCREEN_COLUMNS + (column - 1));
        const std::uint8_t attr = s.attr, asked_attr = s.asked_attr;
        for (std::size_t i = 0; i < count; ++i) {
            s.cells[at + i] = ScreenCell{glyphs[i], attr};
            s.asked_attrs[at + i] = asked_attr;
        }
    }
    s.cursor_column = column + static_cast<int>(count);
    ++s.generation;
}
void screen_writeln(TextScreen& s, std::string_view text);
// Rows above `row` (absolute) are no longer drawn: text, clears and scrolling leave their cells
// as they were, while the cursor, the colours and every row from `row` down come out exactly as
// when all is drawn (nothing moves a row down, so no row above can reach them). For a screen
// nobody sees, of which only the bottom rows are read back; 1 draws everything again, but cannot
// bring back what was not drawn.
void screen_draw_from_row(TextScreen& s, int row);

// Colours: foreground 0-15 plus 128 for blink, background 0-7 (higher values keep bits 0-2).
void screen_text_color(TextScreen& s, int fore);
void screen_text_background(TextScreen& s, int back);
int screen_fore(const TextScreen& s);  // including the blink bit
int screen_back(const TextScreen& s);
// Colours asked for but not shown: later text keeps the shown colours and records these.
void screen_ask_color(TextScreen& s, int fore);
void screen_ask_background(TextScreen& s, int back);

// The window and positions inside it, relative to its top-left corner as (1, 1).
void screen_window(TextScreen& s, int left, int top, int right, int bottom);
void screen_goto(TextScreen& s, int column, int row);  // outside the window: the cursor stays
int screen_where_x(const TextScreen& s);
int screen_where_y(const TextScreen& s);
// Clears the window in the current colours, cursor to its top left.
void screen_clear_window(TextScreen& s);
void screen_clear_eol(TextScreen& s);  // from the cursor to the window's right edge

// Modes: 25 rows, or the 8x8-font mode giving 50 rows. Switching clears the screen and resets
// the window to the whole screen.
void screen_set_mode(TextScreen& s, ScreenMode mode);
void screen_set_cursor(TextScreen& s, CursorShape shape);

// The first 4000 bytes of video memory (the top 25 rows) and the cursor.
void screen_save(const TextScreen& s, SavedScreen& saved);
void screen_restore(TextScreen& s, const SavedScreen& saved);

// A cell in absolute coordinates (column 1..80, row 1..rows).
const ScreenCell& screen_cell(const TextScreen& s, int column, int row);
// A cell's asked colours (its attribute wherever every colour change was shown).
std::uint8_t screen_asked_attr(const TextScreen& s, int column, int row);
// The characters of one row, for tests and notices.
std::string screen_row_text(const TextScreen& s, int row);

// The same on the program's screen.
inline void screen_reset() {
    screen_reset(screen);
}
inline void screen_write_char(std::uint8_t c) {
    screen_write_char(screen, c);
}
inline void screen_write(std::string_view text) {
    screen_write(screen, text);
}
inline void screen_write_glyphs(const std::uint8_t* glyphs, std::size_t count) {
    screen_write_glyphs(screen, glyphs, count);
}
inline void screen_write_short_glyphs(const std::uint8_t* glyphs, std::size_t count) {
    screen_write_short_glyphs(screen, glyphs, count);
}
inline void screen_writeln(std::string_view text) {
    screen_writeln(screen, text);
}
inline void screen_draw_from_row(int row) {
    screen_draw_from_row(screen, row);
}
inline void screen_text_color(int fore) {
    screen_text_color(screen, fore);
}
inline void screen_text_background(int back) {
    screen_text_background(screen, back);
}
inline int screen_fore() {
    return screen_fore(screen);
}
inline int screen_back() {
    return screen_back(screen);
}
inline void screen_ask_color(int fore) {
    screen_ask_color(screen, fore);
}
inline void screen_ask_background(int back) {
    screen_ask_background(screen, back);
}
inline void screen_window(int left, int top, int right, int bottom) {
    screen_window(screen, left, top, right, bottom);
}
inline void screen_goto(int column, int row) {
    screen_goto(screen, column, row);
}
inline int screen_where_x() {
    return screen_where_x(screen);
}
inline int screen_where_y() {
    return screen_where_y(screen);
}
inline void screen_clear_window() {
    screen_clear_window(screen);
}
inline void screen_clear_eol() {
    screen_clear_eol(screen);
}
inline void screen_set_mode(ScreenMode mode) {
    screen_set_mode(screen, mode);
}
inline void screen_set_cursor(CursorShape shape) {
    screen_set_cursor(screen, shape);
}
inline void screen_save(SavedScreen& saved) {
    screen_save(screen, saved);
}
inline void screen_restore(const SavedScreen& saved) {
    screen_restore(screen, saved);
}
inline const ScreenCell& screen_cell(int column, int row) {
    return screen_cell(screen, column, row);
}
inline std::uint8_t screen_asked_attr(int column, int row) {
    return screen_asked_attr(screen, column, row);
}
inline std::string screen_row_text(int row) {
    return screen_row_text(screen, row);
}
