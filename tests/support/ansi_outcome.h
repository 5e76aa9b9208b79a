#pragma once
// What the local interpreter leaves behind, from one screen row down: the cells and their asked
// colours, the cursor, the colours and the interpreter's own state. Two ways of writing the same
// bytes must leave the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "door/ansi.h"
#include "platform/console/screen.h"

struct AnsiOutcome {
    std::vector<ScreenCell> cells;
    std::vector<std::uint8_t> asked;
    int column, row, attr, asked_attr;
    bool in_sequence, after_escape, bold, blink;
    std::string sequence_text;
    int ansi_fore, saved_column, saved_row;
    bool operator==(const AnsiOutcome&) const = default;
};

inline AnsiOutcome ansi_outcome_of(const TextScreen& shown, const AnsiState& state, int first_row) {
    AnsiOutcome o{{},
                  {},
                  shown.cursor_column,
                  shown.cursor_row,
                  shown.attr,
                  shown.asked_attr,
                  state.in_sequence,
                  state.after_escape,
                  state.bold,
                  state.blink,
                  state.sequence_text,
                  state.ansi_fore,
                  state.saved_column,
                  state.saved_row};
    for (int row = first_row; row <= shown.rows; ++row)
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            o.cells.push_back(screen_cell(shown, column, row));
            o.asked.push_back(screen_asked_attr(shown, column, row));
        }
    return o;
}

// The program's screen and interpreter.
inline AnsiOutcome ansi_outcome_from_row(int first_row) {
    return ansi_outcome_of(screen, ansi_state, first_row);
}
