/*
 * Shows the score tables held in the session record, and saves two of them on the way. The drawing
 * functions read session.top_ten and session.winners as they stand, so both must be loaded before
 * a screen is called for. Each of the two table screens ends in a key wait, which holds the caller
 * there until a key comes.
 */
#include "game/score_screens.h"

#include <array>
#include <string_view>

#include "door/display_file.h"
#include "door/terminal.h"
#include "game/game_files.h"
#include "game/game_session.h"
#include "game/league_screen.h"
#include "game/message_bar.h"
#include "game/month_title.h"
#include "game/score_row.h"
#include "platform/pc_colours.h"
#include "platform/pc_text.h"

namespace {

constexpr std::size_t TITLE_LENGTH = 30;

}  // namespace

void show_scores() {
    door_clear_screen();
    door_fore(pc_colour::LIGHT_BLUE);
    door_writeln("Updating Current Top Ten Scores. . .");
    update_top_ten();
    show_league_top_ten();
}

void update_top_ten() {
    // Saved before the screen, because the screen stops at a key wait and the session may end
    // there.
    save_top_ten();
    show_high_scores();
}

void show_high_scores() {
    door_clear_screen();
    door_show_file("TAMBHIGH.ANS");
    const std::int32_t month = read_stored_month();
    // A stored month outside 1 to 12 has no title to look up, so the title already in the session
    // is shown.
    if (month >= 1 && month <= 12)
        session.high_score_title = pc_cut(month_title(month) + session.year_text, TITLE_LENGTH);
    const int title_length = static_cast<int>(session.high_score_title.size());
    // Centred on column 40: a title of 20 characters starts at column 30.
    door_goto(40 - title_length / 2, 3);
    door_back(pc_colour::BLUE);
    door_fore(pc_colour::WHITE);
    door_write(session.high_score_title);
    door_goto(1, 8);
    for (int i = 1; i <= TOP_TEN_COUNT; ++i) {
        const TopTenEntry& entry = session.top_ten[static_cast<std::size_t>(i)];
        // Set again for each row, since the amount leaves the foreground light cyan.
        door_fore(pc_colour::WHITE);
        door_back(pc_colour::BLUE);
        // Entries count from 1, so entry 1 stands on row 8 and entry 10 would stand on row 17.
        door_goto(18, 7 + i);
        door_writeln(entry.name);
        door_goto(49, 7 + i);
        door_fore(pc_colour::LIGHT_CYAN);
        door_write(format_amount(entry.amount));
    }
    // Black again before the line ends, so that the blue does not run on into the key prompt.
    door_back(pc_colour::BLACK);
    door_writeln("");
    door_writeln("");
    press_any_key();
}

void show_limit_busters() {
    door_clear_screen();
    door_goto(1, 1);
    door_fore(pc_colour::LIGHT_CYAN);
    door_writeln("Tamble Limit Busters and Overall Scorers");
    door_writeln("");
    door_fore(pc_colour::LIGHT_BLUE);
    door_writeln("Name                         Highest Score                  Date of Game");
    door_fore(pc_colour::WHITE);
    door_writeln(std::string(72, '-'));
    // The oldest at the top, the newest (entry 1) on the last row.
    int row = 5;
    for (int i = WINNER_COUNT; i >= 1; --i, ++row) {
        const WinnerEntry& entry = session.winners[static_cast<std::size_t>(i)];
        show_score_row(row, entry.name, entry.amount, 63, entry.date);
    }
    press_any_key();
}

void record_limit_buster() {
    save_winners();
}
