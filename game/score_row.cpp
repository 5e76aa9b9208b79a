/*
 * Draws a table row field by field through the door's cursor and colour calls; a name longer than
 * 29 characters loses its tail to the "$" at column 30.
 */
#include "game/score_row.h"

#include "door/terminal.h"
#include "game/message_bar.h"
#include "platform/pc_colours.h"

void show_score_row(int row, std::string_view name, std::int32_t amount, int last_column,
                    std::string_view last) {
    door_fore(pc_colour::LIGHT_CYAN);
    door_goto(1, row);
    door_writeln(name);
    door_goto(30, row);
    door_fore(pc_colour::LIGHT_GREEN);
    door_write("$");
    door_fore(pc_colour::WHITE);
    door_writeln(format_amount(amount));
    door_goto(last_column, row);
    door_fore(pc_colour::LIGHT_GREEN);
    door_writeln(last);
}
