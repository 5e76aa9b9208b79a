#pragma once
// The two ways set-up reports a file it cannot use.

#include <string_view>

// Reports a set-up error on the local console (bells, "ERROR: " line, 2000 ms) and returns.
// The sysop's own report of what failed and why is startup_failure's (door/door_log.h).
void setup_error(std::string_view message);
// setup_error, then the end of the program with exit code 0.
[[noreturn]] void setup_fatal(std::string_view message);
