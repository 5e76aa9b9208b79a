#pragma once
// The layouts of the game's files as pure functions over their contents: each parser fills its
// list in the file's order and returns 0 or the DOS error number of a malformed number (the list
// is then left as it was); each formatter gives the whole file, lines ended by CR LF.

#include <string>
#include <string_view>

#include "game/game_records.h"

using PlayerList = std::array<PlayerRecord, PLAYER_COUNT + 1>;  // 1..300 used
using TopTenList = std::array<TopTenEntry, TOP_TEN_COUNT + 1>;  // 1..10 used
using WinnerList = std::array<WinnerEntry, WINNER_COUNT + 1>;   // 1..10 used

inline constexpr std::size_t WINNER_DATE_FILE_LENGTH = 11;
inline constexpr std::size_t WINNER_DATE_LENGTH = 15;
inline constexpr std::string_view EMPTY_PLAYER_NAME = " ";
inline constexpr std::string_view NO_ONE = "No One";

int parse_settings(std::string_view contents, GameSettings& settings);
// The month stored in TAMBLE.TIM.
int parse_month(std::string_view contents, std::int32_t& month);
int parse_players(std::string_view contents, PlayerList& players);
int parse_top_ten(std::string_view contents, TopTenList& top_ten);
int parse_winners(std::string_view contents, WinnerList& winners);

std::string format_month(std::int32_t month);
std::string format_players(const PlayerList& players);
std::string format_top_ten(const TopTenList& top_ten);
// Each date is cut to the file's 11 characters.
std::string format_winners(const WinnerList& winners);

PlayerList default_players();
TopTenList default_top_ten();
// `date` is " N/A" for a new file and "  N/A" for the list in memory before the file is read.
WinnerList default_winners(std::string_view date);

// The player file's exchange sort: descending byte order of the names, empty entries last.
void sort_players(PlayerList& players);
