#include "game/score_screens.h"

// Placeholders until the score screens land.
void show_scores() {}
void update_top_ten() {}
void show_high_scores() {}
void show_limit_busters() {}
void record_limit_buster() {}
