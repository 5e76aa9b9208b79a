#pragma once
// The program's version: on the status line's title, in --version and in the sysop's log.

#include <string_view>

inline constexpr std::string_view TAMBLE_VERSION = "1.7";
