#pragma once
// Standard error, where BBS software keeps what a door has to say. A line written while the
// console paints on a terminal would land in the middle of the sysop's screen and be wiped by the
// next repaint: such lines are held and written once the terminal has been given back. Native
// doors often get one pty for standard input, output and error: a line there would reach the
// caller's screen with the sysop's paths in it, so it is kept for the log alone.

#include <string_view>
#include <vector>

#include "platform/stream_identity.h"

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
// Where a caller may sit, asked at every line as start-up learns it: a line goes to the copy
// alone when standard error may be one of these streams (or cannot be told). nullptr, or an empty
// answer: nobody's screen is on standard error.
void error_stream_set_caller_streams(std::vector<StreamIdentity> (*caller_streams)());
// The streams a caller may sit on, as start-up has told so far (none when nothing was told).
std::vector<StreamIdentity> error_stream_caller_streams();
