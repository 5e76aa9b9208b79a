#pragma once
// The box the local console's listings open with.

#include <string_view>

// On the local console: an empty line, a single-line box around the title (code page 437
// corners and edges), and an empty line, as the system-information listing and the logons open.
void write_console_box(std::string_view title);
