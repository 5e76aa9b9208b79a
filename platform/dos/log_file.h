#pragma once
// The sysop's log: a text file that every node of a door directory appends to at once, with no
// lock. Each line goes out in a single write on a descriptor opened with O_APPEND for that write
// only, so lines of different processes never mix and no line is ever torn. A log that cannot be
// written is said once on standard error; the run goes on without it.

#include <string_view>

// The log's DOS name; empty switches the log off.
void log_file_set(std::string_view dos_name);
// Appends one line (the line end is added); control characters become '.'.
void log_file_append(std::string_view line);
// Tests: no log, and the failure not yet reported.
void log_file_reset();
