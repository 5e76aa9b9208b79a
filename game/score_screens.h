#pragma once
// The score screens and the upkeep of the top ten and the limit busters.

#include <string>

#include "game/game_file_format.h"

void show_scores();
void update_top_ten();
void show_high_scores();
void show_limit_busters();
void record_limit_buster();

// The top ten's exchange sort: descending amounts, equal amounts in the order it has always given.
void sort_top_ten(TopTenList& top_ten);
// "for March " and so on for months 1..12; "" for any other month.
std::string month_title(std::int32_t month);
