#pragma once
// A game file that cannot be opened, read or written ends the program with the DOS error number
// as its exit code, through the exit chain, as the PC runtime's I/O error does.

[[noreturn]] void io_fail(int dos_error_number);
