/*
 * Picks words out of a line by moving a string view past blanks and non-blanks, and makes a string
 * only for the result. line_word takes one such step per word, and line_word_count simply asks it
 * for three positions.
 */
#include "door/line_words.h"

#include "door/door_info.h"
#include "platform/pc_text.h"

namespace {

constexpr char BLANK = ' ';

std::string_view skip_word(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] != BLANK)
        ++i;
    return text.substr(i);
}

std::string_view trim_blanks(std::string_view text) {
    text = skip_blanks(text);
    while (!text.empty() && text.back() == BLANK)
        text.remove_suffix(1);
    return text;
}

// The semicolon counts in the first or second position, whatever stands before it: " ;x" is a
// comment, "  ;x" is not.
bool is_comment(std::string_view line) {
    return (!line.empty() && line[0] == ';') || (line.size() > 1 && line[1] == ';');
}

}  // namespace

std::string_view skip_blanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == BLANK)
        ++i;
    return text.substr(i);
}

std::string line_word(std::string_view line, int n) {
    std::string_view text = skip_blanks(line);
    // Once the words run out the view stays empty, so a missing word comes out as "" without a
    // test.
    for (int i = 1; i < n; ++i)
        text = skip_blanks(skip_word(text));
    const std::size_t end = text.find(BLANK);
    return pc_upper(pc_cut(text.substr(0, end), KEYWORD_WORD_LENGTH));
}

std::string line_rest(std::string_view line) {
    return pc_cut(line_rest_whole(line), KEYWORD_WORD_LENGTH);
}

std::string line_rest_whole(std::string_view line) {
    return std::string(trim_blanks(skip_word(skip_blanks(line))));
}

int line_word_count(std::string_view line) {
    if (line.empty() || is_comment(line)) return 0;
    int count = 0;
    // A line of five words still counts as 3.
    for (int n = 1; n <= 3; ++n) {
        if (!line_word(line, n).empty()) ++count;
    }
    return count;
}
