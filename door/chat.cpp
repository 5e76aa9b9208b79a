#include <string>

#include "door/call_notices.h"
#include "door/door_info.h"
#include "door/sysop_tools.h"
#include "door/terminal.h"
#include "platform/ascii.h"
#include "platform/console/screen.h"
#include "platform/pc_colours.h"

namespace {
constexpr int WRAP_LIMIT = 75;
constexpr int CHAT_FORE = pc_colour::LIGHT_RED;
constexpr int SYSOP_FORE = pc_colour::LIGHT_BLUE;
constexpr int CALLER_FORE = pc_colour::YELLOW;

// The word being typed moves whole to the next line when it runs past the wrap limit.
void wrap_line(int wrap_column, const std::string& word) {
    if (wrap_column == 0) {
        door_writeln("");
        return;
    }
    // Bounded: a backspace at column 1 would not move the cursor.
    for (int steps = 0; screen_where_x() > wrap_column && steps < SCREEN_COLUMNS; ++steps) {
        door_write("\b \b");
    }
    door_writeln("");
    door_write(word);
}
}  // namespace

void door_chat() {
    door_writeln("");
    door_fore(CHAT_FORE);
    door_writeln("Chat mode enabled. ESC exits.");
    door_fore(SYSOP_FORE);

    bool caller_side = false;
    int wrap_column = 0;
    std::string word;
    char key = 0;
    while (key != ascii::ESC) {
        key = door_read_key();
        // A caller reading what the sysop types is not idle.
        call_notices_caller_key();
        if (terminal.last_key_remote != caller_side) {
            caller_side = terminal.last_key_remote;
            door_fore(caller_side ? CALLER_FORE : SYSOP_FORE);
        }
        door_write(std::string(1, key));
        if (key == ascii::BS) {
            door_write(" \b");
            if (!word.empty()) word.pop_back();
        } else if (key == ascii::CR) {
            door_write("\n");
            wrap_column = 0;
            word.clear();
        } else if (key == ' ') {
            wrap_column = screen_where_x();
            word.clear();
        } else if (word.size() < DOOR_STRING_LENGTH) {
            word += key;
        }
        if (screen_where_x() > WRAP_LIMIT) wrap_line(wrap_column, word);
    }
    door_fore(terminal.default_fore);
}
