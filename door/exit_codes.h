#pragma once
// The door's exit codes, as the BBS sees them (the table in docs/SYSOP.md). 0 is every end at
// which the caller was served or was gone: the game's end, a refusal, carrier loss, the time
// limit, the inactivity time-out, the "?" help. A game file's input/output failure ends with its
// DOS error number (2, 3, 4, 5, 100, 101, 106, and 33 for the game files' lock not granted in
// time), which the codes below never take.

inline constexpr int EXIT_NORMAL = 0;
// TAMBLE.CTL could not be read.
inline constexpr int EXIT_CONTROL_FILE_MISSING = 1;
// TAMBLE.CTL holds a value the door cannot run with (a BBSTYPE, STATUS or TIMEWARN word).
inline constexpr int EXIT_CONTROL_FILE_INVALID = 8;
// The BBS's drop file could not be read.
inline constexpr int EXIT_DROP_FILE_MISSING = 9;
// No line to the caller could be opened (busy listen port, missing device, closed descriptor,
// malformed TAMBLE_COMn setting), or a local logon has no console to be answered on.
inline constexpr int EXIT_NO_LINE = 10;
// The drop file marks the call remote but gives no COM port (nor, for a file that names none,
// COMPORT).
inline constexpr int EXIT_NO_CALLER_PORT = 11;
// EXIT_SYSTEM_REFUSED (platform/process.h), 12: the system gave no memory, thread, descriptor or
// random number where the door needed one.
// tamble --watch or --nodes could not reach the node (no door serves it here, another watcher
// has its keys, no terminal to show it on).
inline constexpr int EXIT_WATCH_FAILED = 13;
// An unknown command-line switch.
inline constexpr int EXIT_USAGE = 64;
