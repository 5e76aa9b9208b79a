#include "game/betting_round.h"

// Placeholder until the betting round lands.
void play_game() {}
