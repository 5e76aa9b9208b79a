#pragma once
// The host terminal behind the console: shows the text screen with ncursesw and turns the
// terminal's keys into PC key codes. Only console.cpp talks to it; opening registers its bell
// with the speaker and its crash restore with the process.

#include <string>

// Opens the terminal on the given device ("" for standard input/output). False when there is
// no usable terminal there.
bool host_open(const std::string& device);
void host_close();
bool host_is_open();
// Repaints the cells that changed since the last paint, and the cursor.
void host_paint();
// Reads whatever keys the terminal has ready into the keyboard queue, without waiting.
void host_poll_keys();
// The descriptor to wait on for key input, -1 when closed.
int host_input_fd();
void host_suspend();
void host_resume();
// Rings the terminal's bell (the speaker's bell while the terminal is open).
void host_bell();
// Puts the terminal back into its normal mode from a crash-signal handler: only
// async-signal-safe calls (tcsetattr and write of the reset sequences).
void host_emergency_restore();
// The same for a stop (SIGTSTP) without ending the program, and taking the terminal again on
// continuing (the next key poll repaints it all). Async-signal-safe.
void host_stop_restore();
void host_continue_restore();
// The terminal's input and output descriptors; false when closed or hung up.
bool host_descriptors(int& input_fd, int& output_fd);
