#pragma once
// Cards: values 2..14 (ace highest), drawn one at a time with no deck, and painted cell by cell.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/keyed_hash.h"

inline constexpr int LOWEST_CARD = 2;
inline constexpr int HIGHEST_CARD = 14;

// One card, from a generator seeded afresh from the time of day (to the hundredth) before every
// card, keyed with a secret of the session's own, so that neither another node at the same
// moment nor a caller who knows the time draws the same card.
std::int16_t random_card();
// The card that the time of day `hundredths_of_day` (hundredths since midnight) gives under the
// session's secret.
std::int16_t card_for_seed(std::uint32_t hundredths_of_day);
// "2".."10", "J", "Q", "K", "A".
std::string card_face(int value);
// Paints a card with its top-left corner at (column, row), first clearing its place.
void draw_card(int column, int row, int value);
// Paints a card over whatever stands there (the card change's pass, without the clearing).
void paint_card(int column, int row, int value);
// Draws a card, paints it at the session's card position and makes it the current card.
void deal_card();
// The card change of a game.
void change_card();
// The card change itself, once allowed: a new card shown at `change_column` of the current row
// and in the current card's place, which it takes; the change is then used up.
enum class CardPlaces : std::uint8_t { PaintOver, ClearFirst };
void replace_current_card(int change_column, CardPlaces places);

// Tests: the cards to deal next, taken from the front before the generator is asked.
void inject_cards(const std::vector<int>& cards);
void clear_injected_cards();
// Tests: the session's secret fixed, or (nullopt) a fresh one from the kernel at the next card.
void set_card_secret(std::optional<HashKey> key);
