#pragma once
// The bottom row of a 25-row screen in the terminal's title, for a terminal of 24 lines (the
// size most terminal windows open with): the text area's 24 rows fill the terminal, nothing of
// the programs' own screen is covered, and the status line stays in view in the window's title
// bar or tab.

#include <string>
#include <string_view>

#include "platform/console/screen.h"
#include "platform/control_sequences.h"

// The row's text as a title: its glyphs in UTF-8, runs of blanks shortened to two, no blanks at
// either end; "" for a blank row.
std::string title_from_row(const ScreenCell* cells, int columns);
// The terminal's control sequences: save the title it had, set one, give the saved one back.
// Terminals that know none of them ignore them.
inline constexpr FixedSequence TITLE_SAVE_SEQUENCE = csi_fixed("22;2", 't');
inline constexpr std::string_view TITLE_SAVE = TITLE_SAVE_SEQUENCE.view();
inline constexpr FixedSequence TITLE_RESTORE_SEQUENCE = csi_fixed("23;2", 't');
inline constexpr std::string_view TITLE_RESTORE = TITLE_RESTORE_SEQUENCE.view();
std::string title_sequence(std::string_view title);
// Whether the terminal (by its TERM name) takes the title sequence: the Linux console shows
// it as text instead.
bool terminal_takes_titles(std::string_view term_name);
