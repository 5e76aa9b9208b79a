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

// One row of the limit busters' table and its like: the name at column 1, "$" and the amount at
// column 30, `last` at `last_column`, each followed by a line end.
void show_score_row(int row, std::string_view name, std::int32_t amount, int last_column,
                    std::string_view last);
