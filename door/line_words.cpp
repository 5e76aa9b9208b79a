#include "door/line_words.h"

#include "door/door_info.h"
#include "platform/pc_text.h"

namespace {

constexpr char BLANK = ' ';

// The word at the start of text runs to its first blank. Both the word and what follows it come
// from this one count: a search for the blank beside it left the optimiser unable to prove the
// bound of the search (-Wstringop-overread on 32-bit targets).
std::size_t word_length(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] != BLANK)
        ++i;
    return i;
}

std::string_view skip_word(std::string_view text) {
    text.remove_prefix(word_length(text));
    return text;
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
    text.remove_prefix(i);
    return text;
}

std::string line_word(std::string_view line, int n) {
    std::string_view text = skip_blanks(line);
    for (int i = 1; i < n; ++i)
        text = skip_blanks(skip_word(text));
    return pc_upper(pc_cut(text.substr(0, word_length(text)), KEYWORD_WORD_LENGTH));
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
