#pragma once
// The game's session record and its main flow: start-up, the main menu and the exit sequence.

#include <array>
#include <cstdint>
#include <string>

#include "game/game_files.h"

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
};

extern GameSession session;
void session_reset();

void run_game();
// The game's start-up after the door's and the refusals: settings, the monthly reset, the files,
// the caller as a player with today's plays and the carried bankroll, and the logo screen.
void start_session();
void make_player_name();
void main_menu();
void show_instructions();
[[noreturn]] void end_session();
// What end_session would have saved, for a session that ends without it (the exit chain calls
// it for every such end): the bankroll into the top ten and the plays into the player file,
// silently, once; nothing when end_session has saved them or the session never started.
void record_unfinished_session();
// Reads the system date into the four today_ fields.
void read_today();
