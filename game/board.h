#pragma once
// Cards and the board: dealing, drawing a card cell by cell, the card change, the status panel.

void draw_board();
void draw_status_panel();
