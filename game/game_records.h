#pragma once
// The records of the game's files and their list sizes: a setting, a player, a top-ten entry, a
// limit buster.

#include <array>
#include <cstddef>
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
