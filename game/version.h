#pragma once
// The program's version: on the status line's title, in --version and in the sysop's log.

#include <string>
#include <string_view>

inline constexpr std::string_view TAMBLE_VERSION = "1.7";

// The door's title: on the status line, the board and the title block every caller sees.
inline std::string game_title() {
    return "Tamble v" + std::string(TAMBLE_VERSION);
}
