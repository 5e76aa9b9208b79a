#pragma once
// The system-information listing on the local console: what start-up learnt about the run.
// Shown once by start-up and again by the sysop's "System Info" hot key.

#include <string>
#include <string_view>

// The listing and its 250 ms pause.
void show_system_info();
// The listing alone: start-up's, when no console shows it and the pause would only keep the
// caller from the first byte.
void write_system_info();
// The drop-file name of the kind as the listing shows it: every "x" replaced by the whole node
// number (DORINFO12.DEF for node 12).
std::string shown_drop_file_name();
// On the local console: an empty line, a single-line box around the title (code page 437
// corners and edges), and an empty line, as the listing and the logons open.
void write_console_box(std::string_view title);
