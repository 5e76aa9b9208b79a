#pragma once
// The bonus round: up to six guesses on their own board, each right one paying the sysop's
// value for that guess, with one card change of its own.

void bonus_round();
void bonus_guess_higher();
void bonus_guess_lower();
void bonus_change_card();
void draw_bonus_panel();
// The round's board, its panel and its first card.
void draw_bonus_board();
