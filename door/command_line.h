#pragma once
// The door's command-line switches.

// The switches /L /M /S /Nnumber /Ppath /Dfile (and "-D file") of the program's parameters,
// applied to door_info.
void apply_command_line();
