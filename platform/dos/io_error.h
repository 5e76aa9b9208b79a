#pragma once
// A game file that cannot be opened, read or written ends the program with the DOS error number
// as its exit code, through the exit chain, as the PC runtime's I/O error does. An exit code alone
// tells the sysop neither the file nor the reason: the failure's text says both.

#include <string>

#include "platform/dos/dos_files.h"

// "cannot read /bbs/door/TAMBLE.USR: Permission denied": the path from the root, since the sysop
// reads it in a log far from the door's directory.
std::string io_failure_text(const DosFailure& failure);

[[noreturn]] void io_fail(int dos_error_number);
