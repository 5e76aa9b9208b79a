#include "game/game_files.h"

// Placeholders until the game files land: the session runs on built-in settings and keeps
// nothing.
#include "game/session.h"

void load_settings() {
    session.settings.starting_cash = 500;
    session.settings.plays_per_day = 10;
    for (int i = 1; i <= 6; ++i) session.settings.bonus_card_values[static_cast<std::size_t>(i)] =
        static_cast<std::int16_t>(10 * i);
}
void check_month() {}
void create_player_file() {}
void load_players() {}
void save_players() {}
void create_top_ten_file() {}
void load_top_ten() {}
void save_top_ten() {}
void load_winners() {}
void save_winners() {}
void error_beep() {}
