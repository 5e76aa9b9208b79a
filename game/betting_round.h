#pragma once
// One game: the daily limit, the bets and the eight Higher/Lower guesses.

#include <cstdint>
#include <string_view>

inline constexpr std::int32_t HOUSE_LIMIT = 1'000'000'000;

void play_game();
void play_round();
void place_bet();
void guess_higher();
void guess_lower();
void check_bankroll();

// A typed bet: leading blanks skipped, then a whole number (decimal, or "$" and hexadecimal) up
// to the end of the line; anything else, an empty line or a value beyond 32 bits gives 0.
std::int32_t bet_amount(std::string_view line);
