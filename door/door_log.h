#pragma once
// The sysop's view of the run: TAMBLE.LOG gets one line per event (the door started, the session
// ended and how, every error with its real cause), each stamped with the date, the time and the
// node; standard error gets the start-up failures, where BBS software keeps them.

#include <string>
#include <string_view>

#include "platform/dos/dos_files.h"

// The log's DOS name from the control file (LOGFILE); empty or "OFF" switches it off.
void door_log_use(std::string_view dos_name);
// One event line: "2026-12-20 23:10:42 Node 1  <text>".
void log_event(std::string_view text);
// An error the run goes on after: on standard error, and in the log, as every line said on
// standard error is once the log is in use.
void log_error(std::string_view text);
// A file the door could not use, the last failing DOS file call's unless another is given: what,
// how and why ("cannot read /bbs/door/TOP10.DAT: Is a directory"), as an error, once.
void report_io_failure(const DosFailure& failure = dos_last_failure());
// A start-up failure: what failed and why, in one line on standard error and in the log, then
// the end of the program through the exit chain with `exit_code` (door/exit_codes.h).
[[noreturn]] void startup_failure(int exit_code, std::string_view message);

// The program's name and version for the start line ("Tamble 1.7").
void door_log_program(std::string_view name_and_version);
const std::string& door_log_program_name();
