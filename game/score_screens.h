#pragma once
// The score screens and the upkeep of the top ten and the limit busters.

#include <string>
#include <string_view>

#include "game/game_file_rules.h"

void show_scores();
void update_top_ten();
void show_high_scores();
void show_limit_busters();
void record_limit_buster();
