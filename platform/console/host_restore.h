#pragma once
// Giving the host terminal back from a crash or a stop, and taking it again after a continue:
// sequences prepared from its description while it is in the program's mode, written by plain
// writes that a signal handler may make. For the host terminal alone.

#include <termios.h>

// Prepares the restore for the terminal as it is now (the program's mode), with the mode to give
// back; until armed again or disarmed, the host_*_restore calls of host_terminal.h act on it.
void host_restore_arm(int output_fd, int mode_fd, const termios& saved_mode);
void host_restore_disarm();
// Whether a continue asked for a full repaint since the last call (and no longer).
bool host_restore_take_repaint();
// Whether the terminal's description has the string capability `name` (curses set up).
bool host_has_capability(const char* name);
