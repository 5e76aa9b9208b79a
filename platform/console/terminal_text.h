#pragma once
// Text for the sysop written straight on the terminal of standard output, outside the console's
// screen: what a program leaves there once the screen is given back (tambleset's closing
// messages) or says there before the screen is ever shown (a set-up error of a local run). It
// stays on the terminal's own screen after the program has ended.

#include <string>
#include <vector>

#include "platform/stream_identity.h"

inline constexpr int TERMINAL_OWN_COLOUR = -1;

// CP437 text in one PC colour (0-15), or in the terminal's own colours.
struct TerminalTextRun {
    int colour = TERMINAL_OWN_COLOUR;
    std::string text;
};

// The bytes the runs are written as: each PC character as its glyph in UTF-8, bells and line
// ends as themselves, each coloured run begun with its ANSI colour and the colours reset after.
std::string terminal_text_bytes(const std::vector<TerminalTextRun>& runs);
// Writes the runs on standard output when it is a terminal that may show the sysop's text: not
// with TAMBLE_CONSOLE=off, not while the console paints there, and never on a terminal that may
// be one of `caller_streams`. Returns whether they were written.
bool terminal_text_write(const std::vector<TerminalTextRun>& runs,
                         const std::vector<StreamIdentity>& caller_streams = {});
