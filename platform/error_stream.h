#pragma once
// Standard error, where BBS software keeps what a door has to say. A line written while the
// console paints on a terminal would land in the middle of the sysop's screen and be wiped by the
// next repaint: such lines are held and written once the terminal has been given back.

#include <string_view>

// One line of text (the line end is added).
void error_stream_line(std::string_view text);
// Writes the held lines; the exit chain calls it after the console is closed.
void error_stream_flush();
// Whether lines are held now: the console registers its own "a terminal is attached" when it
// opens. Without a holder every line is written at once.
void error_stream_set_holder(bool (*holding)());
// A copy of every line for the program's own log (the door's TAMBLE.LOG), so that a failure
// said here by any layer is also kept there; nullptr for none.
void error_stream_set_copy(void (*copy)(std::string_view line));
