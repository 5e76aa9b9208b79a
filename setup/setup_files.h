#pragma once
// What tambleset does on disk: saving the answers (menu key X) as TAMBLE.CTL, its ten lines
// followed by the sysop's own lines of the file already there, and TAMBLE.CFG; and the reset
// (menu key R) that deletes the four score files. A file that cannot be read, written or deleted
// ends the utility with a report and the DOS error number as exit status; the old file stays
// whole, since files are replaced atomically.

#include <array>
#include <string>
#include <string_view>

// The score files the reset deletes, in the order it deletes them.
inline constexpr std::array<std::string_view, 4> SCORE_FILES = {"TOP10.DAT", "TAMBLE.WIN",
                                                                "TAMBLE.TIM", "TAMBLE.USR"};

// The report for a failed file operation, e.g. "ERROR: could not write TAMBLE.CTL: access
// denied (DOS error 5)".
std::string file_failure_text(std::string_view verb, std::string_view name, int dos_error);

// When the questions ran in this run: reads the lines TAMBLE.CTL keeps, shows what will be
// written and, once the sysop agrees, writes both files. Then ends the program; returns only when
// the sysop goes back to the menu.
void save_configuration();
// Asks "Are you sure [y/N]" below the menu and on Y deletes the score files that exist.
void reset_scores();
