#pragma once
// TAMBLE.CTL's lines as the door reads them (blank-separated words; a ";" first or second makes a
// comment), and which lines of the file already there a save keeps: the sysop's own keywords
// (LOGFILE, INACTIVITY and the like, added by hand) must outlive X.

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The n-th blank-separated word of a line (1-based), as written; empty when there are fewer.
std::string_view control_line_word(std::string_view line, int n);
// The text after the first word, blanks removed at both ends.
std::string_view control_line_rest(std::string_view line);
bool is_control_comment(std::string_view line);
// The first word in upper case, as the door compares it; empty for a comment or a blank line.
std::string control_keyword(std::string_view line);

// The keywords whose settings a save writes from the answers: those of its own ten lines, and
// FORCECOM and COLOR, which set what COMPORT and MONO set (the questions offer their values, so
// the answers carry them; kept after the answers, they would override them).
inline constexpr std::array<std::string_view, 12> ANSWERED_KEYWORDS = {
    "SYSOPFIRST", "SYSOPLAST", "BBSNAME", "BBSTYPE",  "COMPORT",  "FORCECOM",
    "MONO",       "COLOR",     "STATUS",  "STATFORE", "STATBACK", "COLOR1"};

// The lines of a control file's text that a save writes again after its own, as written and in
// file order: every line with a keyword of none of ANSWERED_KEYWORDS, and every comment but the
// ";MONO" that the save writes itself. Blank lines are left out; they carry nothing.
std::vector<std::string> kept_control_lines(std::string_view control_text);
