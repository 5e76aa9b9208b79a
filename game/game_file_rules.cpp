/*
 * Applies one session's result to a player list, top ten or winner list in memory, and decides
 * whether a monthly reset is due. The lists count from 1, so entry 0 is passed over. For players
 * and the top ten, the last entry gives way to a new name, which relies on the list arriving
 * sorted; both rules therefore sort again before they return.
 */
#include "game/game_file_rules.h"

#include <string>
#include <utility>

void record_player(PlayerList& players, const PlayerRecord& caller) {
    bool found = false;
    for (std::size_t i = 1; i <= PLAYER_COUNT; ++i) {
        if (players[i].name != caller.name) continue;
        players[i].weekday = caller.weekday;
        players[i].day = caller.day;
        players[i].plays = caller.plays;
        found = true;
    }
    if (!found) players[PLAYER_COUNT] = caller;
    sort_players(players);
}

bool is_empty_place(const TopTenEntry& entry) {
    return entry.name == NO_ONE && entry.amount == 0;
}

void enter_top_ten(TopTenList& top_ten, std::string_view player_name, std::int32_t bankroll) {
    bool found = false;
    for (std::size_t i = 1; i <= TOP_TEN_COUNT; ++i) {
        // A caller whose key is "No One" would otherwise match, and fill, every empty place.
        if (top_ten[i].name != player_name || is_empty_place(top_ten[i])) continue;
        top_ten[i].amount = bankroll;
        found = true;
    }
    // Strictly above: with 500 in entry 10, a bankroll of 500 stays out and 501 goes in.
    if (!found && bankroll > top_ten[TOP_TEN_COUNT].amount)
        top_ten[TOP_TEN_COUNT] = TopTenEntry{std::string(player_name), bankroll};
    sort_top_ten(top_ten);
}

void sort_top_ten(TopTenList& top_ten) {
    // After pass i, entries 1 to i descend and entry i is the smallest of all: 5, 9, 7 becomes 9,
    // 5, 7 in pass 2 and 9, 7, 5 in pass 3.
    for (std::size_t i = 2; i <= TOP_TEN_COUNT; ++i)
        for (std::size_t j = 1; j <= TOP_TEN_COUNT; ++j)
            if (top_ten[i].amount > top_ten[j].amount) std::swap(top_ten[i], top_ten[j]);
}

void push_limit_buster(WinnerList& winners, const WinnerEntry& newest) {
    // From the back, since copying from entry 2 upwards would spread entry 1 over the whole list.
    for (std::size_t i = WINNER_COUNT; i >= 2; --i)
        winners[i] = winners[i - 1];
    winners[1] = newest;
}

MonthReset month_reset(bool month_file_present, std::int32_t stored_month,
                       std::int32_t today_month) {
    if (!month_file_present) return MonthReset::first_month;
    return stored_month == today_month ? MonthReset::none : MonthReset::new_month;
}
