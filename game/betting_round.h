#pragma once
// One game: the daily limit, the bets and the eight Higher/Lower guesses.

void play_game();
