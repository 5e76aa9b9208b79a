#pragma once
// The game board: TBBOARD.ANS with the status panel painted over it.

void draw_board();
void draw_status_panel();
