#include "platform/console/screen.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/speaker.h"

TextScreen screen;

namespace {

std::size_t index_of(int column, int row) {
    return static_cast<std::size_t>((row - 1) * SCREEN_COLUMNS + (column - 1));
}

ScreenCell& cell_at(int column, int row) {
    return screen.cells[index_of(column, row)];
}

void put(int column, int row, std::uint8_t ch) {
    cell_at(column, row) = ScreenCell{ch, screen.attr};
    screen.asked_attrs[index_of(column, row)] = screen.asked_attr;
}

void changed() {
    ++screen.generation;
}

void blank_span(int row, int from_column, int to_column) {
    for (int c = from_column; c <= to_column; ++c)
        put(c, row, ' ');
}

// Scrolls the window up one line; the new bottom line is blank in the current colours. Each row's
// span moves as one copy: the cell-by-cell loop, as GCC 12 builds it at -O3 for armhf, moved
// nothing when run under qemu-arm (at -O2, or built by clang, it did), whether through the
// compiler or the emulator is not pinned down.
void scroll_window_up() {
    const auto width = static_cast<std::size_t>(screen.window_right - screen.window_left + 1);
    for (int r = std::max(screen.window_top, screen.drawn_from_row); r < screen.window_bottom;
         ++r) {
        const std::size_t to = index_of(screen.window_left, r);
        const std::size_t from = index_of(screen.window_left, r + 1);
        std::copy_n(screen.cells.begin() + static_cast<std::ptrdiff_t>(from), width,
                    screen.cells.begin() + static_cast<std::ptrdiff_t>(to));
        std::copy_n(screen.asked_attrs.begin() + static_cast<std::ptrdiff_t>(from), width,
                    screen.asked_attrs.begin() + static_cast<std::ptrdiff_t>(to));
    }
    blank_span(screen.window_bottom, screen.window_left, screen.window_right);
}

void line_feed() {
    if (screen.cursor_row < screen.window_bottom) {
        ++screen.cursor_row;
    } else {
        scroll_window_up();
    }
}

bool in_window(int column, int row) {
    return column >= screen.window_left && column <= screen.window_right &&
           row >= screen.window_top && row <= screen.window_bottom;
}

}  // namespace

void screen_reset() {
    screen = TextScreen{};
    for (auto& c : screen.cells)
        c = ScreenCell{};
    changed();
}

void screen_write_char(std::uint8_t c) {
    // A cursor left outside the window (a window changed under it) is brought back in first.
    screen.cursor_column =
        std::clamp(screen.cursor_column, screen.window_left, screen.window_right);
    screen.cursor_row = std::clamp(screen.cursor_row, screen.window_top, screen.window_bottom);
    switch (c) {
        case ascii::CR:
            screen.cursor_column = screen.window_left;
            break;
        case ascii::LF:
            line_feed();
            break;
        case ascii::BS:  // left, nothing erased
            if (screen.cursor_column > screen.window_left) --screen.cursor_column;
            break;
        case ascii::BEL:
            speaker_beep();
            return;
        default:
            put(screen.cursor_column, screen.cursor_row, c);
            if (screen.cursor_column < screen.window_right) {
                ++screen.cursor_column;
            } else {
                screen.cursor_column = screen.window_left;
                line_feed();
            }
            break;
    }
    changed();
}

void screen_write_glyphs(const std::uint8_t* glyphs, std::size_t count) {
    while (count > 0) {
        screen.cursor_column =
            std::clamp(screen.cursor_column, screen.window_left, screen.window_right);
        screen.cursor_row = std::clamp(screen.cursor_row, screen.window_top, screen.window_bottom);
        // Up to the window's right edge in one go.
        const std::size_t room =
            static_cast<std::size_t>(screen.window_right - screen.cursor_column) + 1;
        const std::size_t n = std::min(count, room);
        if (screen.cursor_row >= screen.drawn_from_row) {
            const std::size_t at = index_of(screen.cursor_column, screen.cursor_row);
            ScreenCell* cells = screen.cells.data() + at;
            std::uint8_t* asked = screen.asked_attrs.data() + at;
            const std::uint8_t attr = screen.attr;
            const std::uint8_t asked_attr = screen.asked_attr;
            // A few glyphs between two sequences, as a rule: one plain loop, no library call.
            for (std::size_t i = 0; i < n; ++i) {
                cells[i] = ScreenCell{glyphs[i], attr};
                asked[i] = asked_attr;
            }
        }
        screen.cursor_column += static_cast<int>(n);
        if (screen.cursor_column > screen.window_right) {
            screen.cursor_column = screen.window_left;
            line_feed();
        }
        glyphs += n;
        count -= n;
    }
    changed();
}

void screen_write(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t glyphs = at;
        while (glyphs < text.size() && !screen_is_control(bytes[glyphs]))
            ++glyphs;
        if (glyphs > at) {
            screen_write_glyphs(bytes + at, glyphs - at);
            at = glyphs;
        } else {
            screen_write_char(bytes[at++]);
        }
    }
}

void screen_draw_from_row(int row) {
    screen.drawn_from_row = std::clamp(row, 1, SCREEN_MAX_ROWS);
}

void screen_writeln(std::string_view text) {
    screen_write(text);
    screen_write_char(ascii::CR);
    screen_write_char(ascii::LF);
}

namespace {
std::uint8_t with_fore(std::uint8_t attr, int fore) {
    // Foreground bits 0-3; any higher bit (the runtime adds 128 for blink) sets blink.
    const int blink = (fore & ~0x0F) != 0 ? 0x80 : 0;
    return static_cast<std::uint8_t>((attr & 0x70) | (fore & 0x0F) | blink);
}

std::uint8_t with_back(std::uint8_t attr, int back) {
    return static_cast<std::uint8_t>((attr & 0x8F) | ((back & 0x07) << 4));
}
}  // namespace

void screen_text_color(int fore) {
    screen.attr = with_fore(screen.attr, fore);
    screen.asked_attr = with_fore(screen.asked_attr, fore);
}

void screen_text_background(int back) {
    screen.attr = with_back(screen.attr, back);
    screen.asked_attr = with_back(screen.asked_attr, back);
}

void screen_ask_color(int fore) {
    screen.asked_attr = with_fore(screen.asked_attr, fore);
}

void screen_ask_background(int back) {
    screen.asked_attr = with_back(screen.asked_attr, back);
}

int screen_fore() {
    return (screen.attr & 0x0F) | (screen.attr & 0x80);
}
int screen_back() {
    return (screen.attr >> 4) & 0x07;
}

void screen_window(int left, int top, int right, int bottom) {
    if (left < 1 || top < 1 || right > SCREEN_COLUMNS || bottom > screen.rows || left > right ||
        top > bottom)
        return;
    screen.window_left = left;
    screen.window_top = top;
    screen.window_right = right;
    screen.window_bottom = bottom;
    screen.cursor_column = left;
    screen.cursor_row = top;
    changed();
}

void screen_goto(int column, int row) {
    const int abs_column = screen.window_left + column - 1;
    const int abs_row = screen.window_top + row - 1;
    if (!in_window(abs_column, abs_row)) return;
    screen.cursor_column = abs_column;
    screen.cursor_row = abs_row;
    changed();
}

int screen_where_x() {
    return screen.cursor_column - screen.window_left + 1;
}
int screen_where_y() {
    return screen.cursor_row - screen.window_top + 1;
}

void screen_clear_window() {
    for (int r = std::max(screen.window_top, screen.drawn_from_row); r <= screen.window_bottom; ++r)
        blank_span(r, screen.window_left, screen.window_right);
    screen.cursor_column = screen.window_left;
    screen.cursor_row = screen.window_top;
    changed();
}

void screen_clear_eol() {
    if (!in_window(screen.cursor_column, screen.cursor_row)) return;
    blank_span(screen.cursor_row, screen.cursor_column, screen.window_right);
    changed();
}

void screen_set_mode(ScreenMode mode) {
    screen.mode = mode;
    screen.rows = mode == ScreenMode::Font8x8 ? SCREEN_MAX_ROWS : 25;
    screen.attr = SCREEN_DEFAULT_ATTR;
    screen.asked_attr = SCREEN_DEFAULT_ATTR;
    for (auto& c : screen.cells)
        c = ScreenCell{};
    screen.asked_attrs.fill(SCREEN_DEFAULT_ATTR);
    screen.window_left = 1;
    screen.window_top = 1;
    screen.window_right = SCREEN_COLUMNS;
    screen.window_bottom = screen.rows;
    screen.cursor_column = 1;
    screen.cursor_row = 1;
    changed();
}

void screen_set_cursor(CursorShape shape) {
    screen.cursor_shape = shape;
    changed();
}

void screen_save(SavedScreen& saved) {
    for (int i = 0; i < SCREEN_SAVE_BYTES / 2; ++i) {
        saved.bytes[static_cast<std::size_t>(2 * i)] = screen.cells[static_cast<std::size_t>(i)].ch;
        saved.bytes[static_cast<std::size_t>(2 * i + 1)] =
            screen.cells[static_cast<std::size_t>(i)].attr;
        saved.asked_attrs[static_cast<std::size_t>(i)] =
            screen.asked_attrs[static_cast<std::size_t>(i)];
    }
    saved.column = screen.cursor_column;
    saved.row = screen.cursor_row;
}

void screen_restore(const SavedScreen& saved) {
    for (int i = 0; i < SCREEN_SAVE_BYTES / 2; ++i) {
        screen.cells[static_cast<std::size_t>(i)] =
            ScreenCell{saved.bytes[static_cast<std::size_t>(2 * i)],
                       saved.bytes[static_cast<std::size_t>(2 * i + 1)]};
        screen.asked_attrs[static_cast<std::size_t>(i)] =
            saved.asked_attrs[static_cast<std::size_t>(i)];
    }
    screen.cursor_column = std::clamp(saved.column, 1, SCREEN_COLUMNS);
    screen.cursor_row = std::clamp(saved.row, 1, screen.rows);
    changed();
}

const ScreenCell& screen_cell(int column, int row) {
    static const ScreenCell outside{};
    if (column < 1 || column > SCREEN_COLUMNS || row < 1 || row > screen.rows) return outside;
    return cell_at(column, row);
}

std::uint8_t screen_asked_attr(int column, int row) {
    if (column < 1 || column > SCREEN_COLUMNS || row < 1 || row > screen.rows)
        return SCREEN_DEFAULT_ATTR;
    return screen.asked_attrs[index_of(column, row)];
}

std::string screen_row_text(int row) {
    std::string text;
    for (int c = 1; c <= SCREEN_COLUMNS; ++c)
        text += static_cast<char>(screen_cell(c, row).ch);
    return text;
}
