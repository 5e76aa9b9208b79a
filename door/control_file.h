#pragma once
// The sysop's control file (TAMBLE.CTL): its keyword defaults and its lines, applied to door_info.

#include <string_view>

// Sets the defaults, reads the control file (a DOS name), then applies the command line. A
// missing file or a bad BBSTYPE, STATUS or TIMEWARN word ends the program with its exit code
// (door/exit_codes.h), the cause on standard error and in the log.
void read_control_file(std::string_view file_name);
// The keyword defaults of the control file.
void set_control_defaults();
// One line of the control file, applied to door_info.
void apply_control_line(std::string_view line);

// A control-file line whose keyword is not in the table stores its words in door_info's
// other_keyword, other_value and other_rest and calls this hook when one is installed.
using OtherKeywordHook = void (*)();
extern OtherKeywordHook other_keyword_hook;
