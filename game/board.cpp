#include "game/board.h"

#include "door/display_file.h"

// Placeholder until the cards land: the board screen alone.
void draw_board() { door_show_file("TBBOARD.ANS"); }
void draw_status_panel() {}
