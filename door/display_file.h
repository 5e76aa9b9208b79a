#pragma once
// Screen and text files shown to both sides, with the caller's page, pause, stop and abort keys.

#include <string_view>

void door_show_file(std::string_view name);
