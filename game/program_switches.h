#pragma once
// The switches a Linux sysop tries first: --help and -h (the usage text), --version, and any
// other "-" word but the door kits' "-D file" (the command line's), which is no switch of this
// door. They are handled before anything else, so
// that none of them reads a file or opens a line; the DOS-style switches ("/N3", "?") are the
// door's own and pass through untouched.

// Ends the program when a parameter is one of these; returns otherwise.
void handle_program_switches();
