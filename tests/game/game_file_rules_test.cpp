// The rules by which a session changes each shared file, applied to the file as another node
// left it.

#include <gtest/gtest.h>

#include "game/game_file_rules.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::int32_t>>;

// Entries go in from place 1, since the list does not use index 0 for a player. Places beyond the
// given ones keep the default "No One" with 0, and no more than TOP_TEN_COUNT entries may be
// passed.
TopTenList top_ten_of(const Entries& entries) {
    TopTenList list = default_top_ten();
    for (std::size_t i = 0; i < entries.size(); ++i)
        list[i + 1] = {entries[i].first, entries[i].second};
    return list;
}

// Copies places 1 to TOP_TEN_COUNT, so that index 0 has no part in the comparison.
Entries entries_of(const TopTenList& list) {
    Entries entries;
    for (std::size_t i = 1; i <= TOP_TEN_COUNT; ++i)
        entries.emplace_back(list[i].name, list[i].amount);
    return entries;
}

struct TopTenCase {
    const char* name;
    Entries before;
    const char* caller;
    std::int32_t bankroll;
    Entries after;  // the first entries after it, the rest "No One", 0
};

TEST(GameFileRules, TheTopTenTakesTheCallerByItsRulesAndAnEmptyPlaceIsNobodysEntry) {
    // With equal amounts the caller comes after the entry already there, as Alice does behind Bob
    // at 500. An entry found by name takes the new bankroll even when it is lower: 500 becomes
    // 300. A place named "No One" counts as a player's only when its amount is not 0.
    const TopTenCase cases[] = {
        {"another node's entry stays beside the caller's",
         {{"Bob Two", 500}},
         "Alice One",
         500,
         {{"Bob Two", 500}, {"Alice One", 500}}},
        {"the caller's own entry follows the bankroll",
         {{"Bob Two", 700}, {"Alice One", 500}},
         "Alice One",
         900,
         {{"Alice One", 900}, {"Bob Two", 700}}},
        // Regression: a caller whose key is "No One" matched all ten empty places.
        {"a caller named No One enters once",
         {},
         "No One",
         500,
         {{"No One", 500}, {"No One", 0}, {"No One", 0}}},
        {"and is then found by its own entry",
         {{"No One", 500}},
         "No One",
         300,
         {{"No One", 300}, {"No One", 0}}},
        {"an empty place beside a real one is never matched",
         {{"Ann Lee", 800}},
         "No One",
         0,
         {{"Ann Lee", 800}, {"No One", 0}}},
    };
    for (const TopTenCase& c : cases) {
        SCOPED_TRACE(c.name);
        TopTenList list = top_ten_of(c.before);
        enter_top_ten(list, c.caller, c.bankroll);
        Entries expected = c.after;
        // Fills the expected list up to ten, so a second entry for the caller further down would
        // also be found.
        expected.resize(TOP_TEN_COUNT, {"No One", 0});
        EXPECT_EQ(entries_of(list), expected);
    }
}

TEST(GameFileRules, ThePlayerFileKeepsEveryoneAndTheCallerOnce) {
    PlayerList players = default_players();
    // The last number is the play count. Bob's place is updated from 1 to 3 where it stands, and
    // Alice takes the first place whose name is a single blank.
    players[1] = {"Bob Two", 6, 7, 1};
    record_player(players, {"Alice One", 6, 7, 2});
    record_player(players, {"Bob Two", 6, 7, 3});
    EXPECT_EQ(players[1].name, "Bob Two");
    EXPECT_EQ(players[1].plays, 3);
    EXPECT_EQ(players[2].name, "Alice One");
    EXPECT_EQ(players[2].plays, 2);
    EXPECT_EQ(players[3].name, " ");
}

TEST(GameFileRules, ALimitBusterGoesFirstAndTheOldestDropsOut) {
    WinnerList winners = default_winners(" N/A");
    // Eleven names go into ten places, each at the front, so Buster 1 is pushed out and Buster 2
    // ends up last.
    for (int i = 1; i <= 11; ++i)
        push_limit_buster(winners, {"Buster " + std::to_string(i), 1000000000 + i, "3-7-2026"});
    EXPECT_EQ(winners[1].name, "Buster 11");
    EXPECT_EQ(winners[10].name, "Buster 2");
}

// The first argument tells whether there is a month file, then come the stored and the current
// month. A stored 0, as an empty file gives, differs from every month and counts as a new one;
// without a file the result is a case of its own.
TEST(GameFileRules, TheMonthlyResetByWhatTheMonthFileHolds) {
    EXPECT_EQ(month_reset(true, 3, 3), MonthReset::none);
    EXPECT_EQ(month_reset(true, 2, 3), MonthReset::new_month);
    EXPECT_EQ(month_reset(true, 0, 3), MonthReset::new_month);
    EXPECT_EQ(month_reset(false, 0, 3), MonthReset::first_month);
}

}  // namespace
