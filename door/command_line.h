#pragma once
// The door's command-line switches.

#include <cstdint>
#include <optional>
#include <string>

#include "door/door_info.h"

// The switches /L /M /S /Nnumber /Ppath /Dfile (and "-D file") of the program's parameters,
// applied to door_info.
void apply_command_line();
// The BBS kind the switches name (/L, /M, /S), if any, without applying anything: start-up asks
// before the control file is read.
std::optional<BbsKind> command_line_kind();
// The node /N names (0 without one), the same way: a message about the control file already
// carries it.
std::uint8_t command_line_node();
// The /P path of the last apply_command_line as the sysop wrote it, ending in a backslash as
// drop_path does, for messages: the real case of a directory that is not there cannot be found.
const std::string& drop_path_as_written();
