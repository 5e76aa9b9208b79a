/*
 * Splits control file lines into space-separated words and picks the lines that a save must carry
 * over unchanged. kept_control_lines reads the text line by line and relies on the comment test
 * and the normalised keyword to decide. The word functions return views into the line they are
 * given, so that line must outlive them.
 */
#include "setup/control_lines.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/dos/text_file.h"
#include "platform/pc_text.h"

namespace {

// The door takes each word up to this many characters.
constexpr std::size_t WORD_LENGTH = 80;
// A kept line is written back whole, however long: the door reads what it reads of it.
constexpr std::size_t WHOLE_LINE = static_cast<std::size_t>(-1);
// The comment a save writes for a colour screen; the save writes it anew from the answer.
constexpr std::string_view COLOUR_COMMENT = ";MONO";

// The match is exact, so pass the keyword as control_keyword returns it, in upper case.
bool is_answered_keyword(std::string_view keyword) {
    return std::find(ANSWERED_KEYWORDS.begin(), ANSWERED_KEYWORDS.end(), keyword) !=
           ANSWERED_KEYWORDS.end();
}

// Trailing spaces and letter case are ignored but leading spaces are not: ";mono  " matches, "
// ;MONO" does not and is kept as an ordinary comment.
bool is_colour_comment(std::string_view line) {
    const std::size_t end = line.find_last_not_of(' ');
    return end != std::string_view::npos && pc_upper(line.substr(0, end + 1)) == COLOUR_COMMENT;
}

}  // namespace

// Words count from 1, and running out of them gives an empty view. For "COMPORT  2" and n = 2, the
// first word ends at 7, the next search skips to 9 and "2" is returned.
std::string_view control_line_word(std::string_view line, int n) {
    std::size_t start = 0;
    for (int i = 1;; ++i) {
        start = line.find_first_not_of(' ', start);
        if (start == std::string_view::npos) return {};
        const std::size_t end = std::min(line.find(' ', start), line.size());
        if (i == n) return line.substr(start, end - start);
        start = end;
    }
}

std::string_view control_line_rest(std::string_view line) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t after_keyword = line.find(' ', first);
    if (after_keyword == std::string_view::npos) return {};
    const std::size_t start = line.find_first_not_of(' ', after_keyword);
    if (start == std::string_view::npos) return {};
    // Only the outer spaces go: "BBSNAME  The Old Inn " gives "The Old Inn".
    return line.substr(start, line.find_last_not_of(' ') + 1 - start);
}

bool is_control_comment(std::string_view line) {
    return (!line.empty() && line[0] == ';') || (line.size() > 1 && line[1] == ';');
}

std::string control_keyword(std::string_view line) {
    if (is_control_comment(line)) return {};
    return pc_upper(pc_cut(control_line_word(line, 1), WORD_LENGTH));
}

std::vector<std::string> kept_control_lines(std::string_view control_text) {
    std::vector<std::string> kept;
    TextReader reader(control_text);
    while (!reader.at_end()) {
        std::string line = reader.read_line(WHOLE_LINE);
        // Comments must be sorted out first, since control_keyword returns nothing for them. Blank
        // lines are dropped, and the rest keep their order.
        const bool keep = is_control_comment(line)
                              ? !is_colour_comment(line)
                              : !control_line_word(line, 1).empty() &&
                                    !is_answered_keyword(control_keyword(line));
        if (keep) kept.push_back(std::move(line));
    }
    return kept;
}
