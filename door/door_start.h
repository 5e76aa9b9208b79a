#pragma once
// The door's start-up and shutdown: control file, drop file or logon, local screen, port, and
// door_stop on every way out.

#include <string_view>

void door_start(std::string_view control_file_name);
void door_stop();
// Program-start initialisation: port defaults, the screen save buffer, the ANSI interpreter.
void door_program_start();
