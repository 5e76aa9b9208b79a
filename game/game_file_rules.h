#pragma once
// The rules by which a session changes each shared game file, as pure functions on the lists:
// applied under the door directory's lock to the file as it is at that moment, so that every
// node's change is kept, whichever node writes last.

#include <cstdint>
#include <string_view>

#include "game/game_file_format.h"

// save_players: the caller's day and plays into every entry of that name, or into entry 300
// when none has it (an empty entry while the file has room, else the smallest name); then the
// exchange sort.
void record_player(PlayerList& players, const PlayerRecord& caller);

// An empty place of the top ten ("No One" with nothing): never a caller's own entry.
bool is_empty_place(const TopTenEntry& entry);
// update_top_ten's steps 1 to 3: the caller's entries follow the bankroll, or a caller not in
// the list replaces entry 10 with a bankroll above its amount; then the exchange sort.
void enter_top_ten(TopTenList& top_ten, std::string_view player_name, std::int32_t bankroll);
// The top ten's exchange sort: descending amounts, equal amounts in the order it has always given.
void sort_top_ten(TopTenList& top_ten);

// record_limit_buster's steps 1 and 2: every entry one place back, the oldest lost, the newest
// first.
void push_limit_buster(WinnerList& winners, const WinnerEntry& newest);

// What check_month does with the score files.
enum class MonthReset {
    none,        // TAMBLE.TIM holds this month
    new_month,   // another month: TAMBLE.TIM, TOP10.DAT and TAMBLE.USR start afresh
    first_month  // no TAMBLE.TIM (the configuration utility's reset): TAMBLE.USR stays
};
MonthReset month_reset(bool month_file_present, std::int32_t stored_month,
                       std::int32_t today_month);
