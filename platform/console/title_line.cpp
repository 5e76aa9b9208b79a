/*
 * Builds a terminal window title from a row of screen cells, and decides from the TERM name
 * whether to send one.
 */
#include "platform/console/title_line.h"

#include "platform/cp437.h"

std::string title_from_row(const ScreenCell* cells, int columns) {
    std::string title;
    int blanks = 0;
    for (int column = 0; column < columns; ++column) {
        const std::uint8_t ch = cells[column].ch;
        if (ch == ' ' || ch == 0 || ch == 0xFF) {
            ++blanks;
            continue;
        }
        // Blanks are written only once a glyph follows, so leading and trailing ones drop out: "
        // A    B " becomes "A  B".
        if (!title.empty()) title.append(static_cast<std::size_t>(blanks < 2 ? blanks : 2), ' ');
        blanks = 0;
        utf8_append(title, cp437_to_unicode(ch));
    }
    return title;
}

std::string title_sequence(std::string_view title) {
    return osc("2;" + std::string(title));  // the window's title
}

bool terminal_takes_titles(std::string_view term_name) {
    return !term_name.empty() && !term_name.starts_with("linux") && term_name != "dumb";
}
