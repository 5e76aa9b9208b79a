#pragma once
// Words of a control-file line: blanks (code 32) separate, tabs do not. Words and the rest of the
// line are taken up to 80 characters.

#include <string>
#include <string_view>

std::string line_word(std::string_view line, int n);  // n = 1..3, upper case, "" when missing
std::string line_rest(std::string_view line);         // after the first word, trimmed, as written
// As line_rest, uncut: a path has no 80-character limit here.
std::string line_rest_whole(std::string_view line);
int line_word_count(std::string_view line);  // 0 for a comment or blank line

// The text after the blanks in front.
std::string_view skip_blanks(std::string_view text);
