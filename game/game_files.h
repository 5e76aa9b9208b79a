#pragma once
// The game's five files: TAMBLE.CFG (settings), TAMBLE.USR (players), TOP10.DAT (the month's top
// ten), TAMBLE.WIN (limit busters) and TAMBLE.TIM (month of the last reset).

#include <array>
#include <cstdint>
#include <string>

inline constexpr std::size_t PLAYER_NAME_LENGTH = 30;
inline constexpr int PLAYER_COUNT = 300;
inline constexpr int TOP_TEN_COUNT = 10;
inline constexpr int WINNER_COUNT = 10;
inline constexpr int BONUS_CARD_COUNT = 6;

struct GameSettings {
    std::int32_t starting_cash = 0;
    std::int16_t plays_per_day = 0;
    std::array<std::int16_t, 7> bonus_card_values{};  // 1..6 used
};

struct PlayerRecord {
    std::string name;
    std::uint16_t weekday = 0;
    std::uint16_t day = 0;
    std::int16_t plays = 0;
};

struct TopTenEntry {
    std::string name;
    std::int32_t amount = 0;
};

struct WinnerEntry {
    std::string name;
    std::int32_t amount = 0;
    std::string date;
};

void load_settings();
void check_month();
void create_player_file();
void load_players();
void save_players();
void create_top_ten_file();
void load_top_ten();
void save_top_ten();
void load_winners();
void save_winners();
void error_beep();
// The month stored in TAMBLE.TIM; ends the program when it cannot be read.
std::int32_t read_stored_month();
