/*
 * Keeps a copy of the cells last sent to the terminal and turns each new screen into only the
 * bytes that differ. update collects moves, colours and characters in PC form, and the encoder
 * then puts the whole string into the terminal's profile. The remembered cursor and attribute let
 * move_to and set_attr send nothing when the terminal already stands right, so everything written
 * must go through them or be noted by hand.
 */
#include "platform/console/caller_picture.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/control_sequences.h"

namespace {

constexpr std::uint8_t BLANK_ATTR = 0x07;

// A cell's byte as the terminal may be sent it: the bytes a terminal takes as controls (and
// NUL) cannot be shown as their PC pictures there, and become blanks.
char shown_byte(std::uint8_t ch) {
    switch (static_cast<char>(ch)) {
        case ascii::NUL:
        case ascii::BEL:
        case ascii::BS:
        case ascii::TAB:
        case ascii::LF:
        case ascii::FF:
        case ascii::CR:
        case ascii::SO:
        case ascii::ESC:
            return ' ';
        default:
            return static_cast<char>(ch);
    }
}

}  // namespace

CallerPicture::CallerPicture(TerminalProfile profile)
    : encoder_(profile == TerminalProfile::detect ? TerminalProfile::cp437 : profile) {}

void CallerPicture::move_to(int row, int column, std::string& out) {
    // Rows and columns count from 1, so a remembered 0 never matches and forces a real move.
    if (row == cursor_row_ && column == cursor_column_) return;
    csi_append(out, {row, column}, 'H');  // CUP
    cursor_row_ = row;
    cursor_column_ = column;
}

void CallerPicture::set_attr(std::uint8_t attr, std::string& out) {
    if (attr == attr_) return;
    sgr_append_attr(out, attr);
    attr_ = attr;
}

std::string CallerPicture::update(const TextScreen& now, int terminal_lines) {
    std::string raw;
    if (!valid_) {
        // The reset goes before the erase, so that the screen is cleared in the default colours
        // and BLANK_ATTR describes the result. Blank cells then match shown_ and cost no bytes.
        raw += csi_seq::SGR_RESET;
        raw += csi_seq::ERASE_DISPLAY;
        shown_.fill(ScreenCell{' ', BLANK_ATTR});
        cursor_row_ = cursor_column_ = 0;
        attr_ = BLANK_ATTR;
        valid_ = true;
    }
    // A 25-row screen is drawn as rows 1 to 24; the clamp keeps at least one row.
    const int rows = std::clamp(now.rows - 1, 1, SCREEN_MAX_ROWS);
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            if (row == terminal_lines && column == SCREEN_COLUMNS) continue;
            const auto index = static_cast<std::size_t>((row - 1) * SCREEN_COLUMNS + column - 1);
            ScreenCell cell = now.cells[index];
            // Replaced before the comparison, as shown_ holds the replaced byte; comparing the raw
            // one would send such a cell again at every update.
            cell.ch = static_cast<std::uint8_t>(shown_byte(cell.ch));
            if (cell == shown_[index]) continue;
            move_to(row, column, raw);
            set_attr(cell.attr, raw);
            raw.push_back(static_cast<char>(cell.ch));
            shown_[index] = cell;
            // After the last column the cursor may have wrapped or wait to: not known.
            cursor_column_ = column < SCREEN_COLUMNS ? column + 1 : 0;
        }
    }
    // A cursor on the undrawn bottom row is put on the last drawn one.
    move_to(std::clamp(now.cursor_row, 1, rows), std::clamp(now.cursor_column, 1, SCREEN_COLUMNS),
            raw);
    std::string out;
    encoder_.encode(raw, out);
    return out;
}
