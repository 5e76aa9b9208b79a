/*
 * Paints the board screen and then the changing values over it; draw_status_panel can run again by
 * itself after a guess, because its number fields are blanked before they are written.
 */
#include "game/board.h"

#include <string>

#include "door/display_file.h"
#include "door/door_out.h"
#include "door/terminal.h"
#include "game/game_session.h"
#include "game/message_bar.h"
#include "platform/pc_colours.h"

namespace {

// A field is blanked first, so that a shorter value leaves no stale digits behind.
void blank_field(int column, int row, int colour, std::size_t width) {
    // The foreground is set but not the background, so the blanks take whatever background is
    // current; draw_status_panel leaves it black at its end.
    door_fore(colour);
    door_goto(column, row);
    door_writeln(std::string(width, ' '));
    // Back to the start of the field, as writing the blanks moved the cursor.
    door_goto(column, row);
}

void number_field(int column, int row, std::size_t width, int value) {
    blank_field(column, row, pc_colour::LIGHT_CYAN, width);
    door_out << value << '\n';
}

}  // namespace

void draw_board() {
    door_clear_screen();
    door_show_file("TBBOARD.ANS");
    draw_status_panel();
}

void draw_status_panel() {
    blank_field(58, 4, pc_colour::WHITE, 14);
    door_writeln(format_amount(session.bankroll));
    number_field(66, 7, 3, session.correct);
    number_field(66, 9, 2, session.wrong);
    number_field(69, 11, 3, session.plays_today);
    number_field(72, 12, 3, session.settings.plays_per_day);
    door_fore(pc_colour::LIGHT_CYAN);
    door_back(pc_colour::BLUE);
    door_goto(1, 1);
    door_writeln(terminal.door_name);
    door_back(pc_colour::BLACK);
}
