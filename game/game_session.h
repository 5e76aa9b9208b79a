#pragma once
// The session's record: the caller's game as it stands, and the lists of the game's files as this
// session holds them.

#include <array>
#include <cstdint>
#include <string>

#include "game/game_records.h"

// How far the session's record has got: a session that ends in any other way than through
// end_session's own saves still records its plays and its bankroll (session_exit.h).
enum class SessionRecord { not_started, playing, top_ten_saved, saved };

struct GameSession {
    GameSettings settings;
    std::string player_name;
    std::int32_t bankroll = 0;
    std::int32_t bet = 0;
    std::int32_t tie_penalty = 0;
    bool bet_placed = false;
    std::int16_t plays_today = 0;
    std::int16_t correct = 0, wrong = 0;
    std::int16_t guesses = 0;
    std::int16_t card_column = 20, card_row = 12;
    std::int16_t change_column = 10;
    std::int16_t current_card = 0, previous_card = 0;
    std::int16_t replacement_card = 0;
    bool card_change_used = false;
    std::int16_t bonus_guesses = 0;
    std::int32_t bonus_total = 0;
    bool bonus_over = false;
    std::array<std::int16_t, BONUS_CARD_COUNT + 1> bonus_values{};  // 1..6 used
    std::uint16_t today_year = 0, today_month = 0, today_day = 0, today_weekday = 0;
    std::string date_text;
    std::string year_text;
    std::string high_score_title;
    std::array<PlayerRecord, PLAYER_COUNT + 1> players{};  // 1..300 used
    std::array<TopTenEntry, TOP_TEN_COUNT + 1> top_ten{};  // 1..10 used
    std::array<WinnerEntry, WINNER_COUNT + 1> winners{};   // 1..10 used
    SessionRecord record = SessionRecord::not_started;
};

extern GameSession session;
void session_reset();
