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

inline AnsiOutcome ansi_outcome_from_row(int first_row) {
    AnsiOutcome o{{},
                  {},
                  screen.cursor_column,
                  screen.cursor_row,
                  screen.attr,
                  screen.asked_attr,
                  ansi_state.in_sequence,
                  ansi_state.after_escape,
                  ansi_state.bold,
                  ansi_state.blink,
                  ansi_state.sequence_text,
                  ansi_state.ansi_fore,
                  ansi_state.saved_column,
                  ansi_state.saved_row};
    for (int row = first_row; row <= screen.rows; ++row)
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            o.cells.push_back(screen_cell(column, row));
            o.asked.push_back(screen_asked_attr(column, row));
        }
    return o;
}
