/*
 * Draws the title box on the local screen, sizing the edges from the title, so a five-byte title
 * gets seven columns.
 */
#include "door/console_box.h"

#include <string>

#include "platform/console/screen.h"
#include "platform/pc_text.h"

void write_console_box(std::string_view title) {
    using namespace pc_box;
    const std::string edge(title.size(), HORIZONTAL);
    screen_writeln("");
    screen_writeln(TOP_LEFT + edge + TOP_RIGHT);
    screen_writeln(VERTICAL + std::string(title) + VERTICAL);
    screen_writeln(BOTTOM_LEFT + edge + BOTTOM_RIGHT);
    screen_writeln("");
}
