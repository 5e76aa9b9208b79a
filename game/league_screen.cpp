/*
 * Draws the kept league table as a top ten on the terminal, each entry with its board's name, and
 * waits for a key; without a joined league or a kept table it leaves the screen untouched.
 */
#include "game/league_screen.h"

#include "door/terminal.h"
#include "game/league_board.h"
#include "game/league_bulletins.h"
#include "game/league_config.h"
#include "game/message_bar.h"
#include "game/score_row.h"
#include "platform/pc_colours.h"

void show_league_top_ten() {
    LeagueTable table;
    if (!league_board.joined() || !league_kept_table(table)) return;
    // As the limit busters' screen lays out its table.
    door_clear_screen();
    door_goto(1, 1);
    door_fore(pc_colour::LIGHT_CYAN);
    door_writeln(table.league + ": top ten " + league_title(table));
    door_writeln("");
    door_fore(pc_colour::LIGHT_BLUE);
    door_writeln("Name                         Bankroll            Board");
    door_fore(pc_colour::WHITE);
    door_writeln(std::string(72, '-'));
    // The heading fills rows 1 to 4; ten entries end on row 14, just above the prompt on row 15.
    int row = 5;
    for (const LeagueEntry& entry : table.top)
        show_score_row(row++, entry.name, entry.amount, 50, league_board_name(table, entry.board));
    door_goto(1, 15);
    press_any_key();
}
