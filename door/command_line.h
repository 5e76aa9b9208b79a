#pragma once
// The door's command-line switches.

#include <optional>

#include "door/door_info.h"

// The switches /L /M /S /Nnumber /Ppath /Dfile (and "-D file") of the program's parameters,
// applied to door_info.
void apply_command_line();
// The BBS kind the switches name (/L, /M, /S), if any, without applying anything: start-up asks
// before the control file is read.
std::optional<BbsKind> command_line_kind();
