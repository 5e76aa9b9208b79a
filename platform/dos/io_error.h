#pragma once
// A game file that cannot be opened, read or written ends the program with the DOS error number
// as its exit code, through the exit chain, as the PC runtime's I/O error does. Standard error
// says what failed, for that and for every other file the door cannot use, since an exit code
// alone tells the sysop neither the file nor the reason.

#include <string>
#include <string_view>

// "tamble: cannot read /bbs/door/TAMBLE.USR: Permission denied". A relative path is given from
// the root: the sysop reads it in the BBS's log, far from the door's directory.
std::string io_failure_text(std::string_view path, std::string_view operation,
                            std::string_view reason);
// The one place a file failure is told: on standard error at once, or, when standard error is a
// terminal (the console's or the caller's), once the program has given the terminal back. A call
// log hooks in here.
void report_io_failure(std::string_view path, std::string_view operation, std::string_view reason);
// The last failing call of dos_files, reported as above.
void report_dos_failure();

[[noreturn]] void io_fail(int dos_error_number);
