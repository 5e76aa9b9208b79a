#pragma once
// The console's terminal when it is not known to be the sysop's in a run marked local (standard
// input/output, most likely a BBS's pty with a caller on it): the screen drawn as a caller's
// terminal reads it (caller_picture.h), and what is typed there taken as a caller's keys (DEL,
// CR LF, whole escape sequences: caller_input.h), never as the sysop's. Only console.cpp talks
// to it.

#include "platform/terminal_profile.h"

// Opens standard input/output in raw mode; false when they are not a terminal.
bool caller_terminal_open(TerminalProfile profile);
void caller_terminal_close();
bool caller_terminal_is_open();
void caller_terminal_paint(bool everything);
// Reads whatever was typed into the keyboard queue, without waiting.
void caller_terminal_poll_keys();
// The descriptor to wait on for keys, -1 when closed or hung up.
int caller_terminal_input_fd();
