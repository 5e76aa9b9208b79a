/*
 * Plays the bonus round: up to six more higher-or-lower guesses, with no bet at risk. bonus_round
 * resets the counters, draws the board with a first card and loops on keys until the guesses run
 * out or a wrong one ends it. Winnings gather in session.bonus_total and join the bankroll once,
 * after the loop. session.bonus_values must be filled before bonus_round is called, since the
 * panel shows them and right guesses pay from them.
 */
#include "game/bonus_round.h"

#include <string>
#include <string_view>

#include "door/display_file.h"
#include "door/door_out.h"
#include "door/terminal.h"
#include "game/cards.h"
#include "game/game_session.h"
#include "game/message_bar.h"
#include "platform/clock.h"
#include "platform/pc_colours.h"
#include "platform/pc_text.h"

namespace {

constexpr int BONUS_GUESSES = 6;
constexpr int CARD_STEP = 6;
constexpr int BONUS_CHANGE_COLUMN = 13;

// What differs between the two directions, so that settle_bonus_guess can serve both. The
// constants fill it by position: swapping tie and wrong would still compile and show the wrong
// message.
struct GuessTexts {
    std::string_view tie;
    std::string_view wrong;
    std::int64_t right_pause_ms;
};

constexpr GuessTexts HIGHER_TEXTS{"It's a Tie!  You don't get the Bonus Amount!",
                                  "Wrong!  It was Lower!  Bonus Round is over!", 1500};
constexpr GuessTexts LOWER_TEXTS{"It's a Tie! You don't get the Bonus Amount!",
                                 "Wrong!  It was Higher!  Bonus Round over!", 1000};

char read_bonus_key() {
    clear_message_line();
    door_back(pc_colour::BLUE);
    door_fore(pc_colour::LIGHT_CYAN);
    door_goto(1, MESSAGE_ROW);
    constexpr std::string_view PROMPT = "[ ]igher, [ ]ower, or [";
    door_write(PROMPT);
    write_prompt_keys(PROMPT, "HLC", "]hange Card: ");
    const char key = read_higher_lower_key();
    door_back(pc_colour::BLACK);
    return key;
}

void settle_bonus_guess(bool higher) {
    const GuessTexts& texts = higher ? HIGHER_TEXTS : LOWER_TEXTS;
    session.card_column = static_cast<std::int16_t>(session.card_column + CARD_STEP);
    // Raised before the values are read, so the first guess pays bonus_values[1]. Right, tie,
    // right pays entries 1 and 3.
    ++session.bonus_guesses;
    session.previous_card = session.current_card;
    deal_card();
    const bool right = higher ? session.previous_card < session.current_card
                              : session.current_card < session.previous_card;
    clear_message_line();
    if (right) {
        // The k-th bonus guess wins the k-th value, whatever the guesses before it gave.
        session.bonus_total +=
            session.bonus_values[static_cast<std::size_t>(session.bonus_guesses)];
        write_message(pc_colour::YELLOW, "Correct!!", texts.right_pause_ms);
    } else if (session.previous_card == session.current_card) {
        // A tie pays nothing but leaves bonus_over false, so the round goes on with one guess
        // fewer.
        write_message(pc_colour::LIGHT_CYAN, texts.tie, 2500);
        clear_message_line();
    } else {
        // Ends the loop in bonus_round; the total won so far is kept.
        session.bonus_over = true;
        write_message(pc_colour::WHITE, texts.wrong, 1500);
    }
    draw_bonus_panel();
}

}  // namespace

void draw_bonus_board() {
    door_clear_screen();
    door_show_file("TBBONUS.ANS");
    draw_bonus_panel();
    // The place is set before the deal, for the first card. Guesses then step 6 columns to the
    // right: the first lands at column 28, the sixth at 58.
    session.card_column = 22;
    session.card_row = 8;
    deal_card();
}

void bonus_round() {
    clear_message_line();
    write_message(pc_colour::LIGHT_CYAN, "Congratulations! You have reached the Bonus Round!",
                  2500);
    session.bonus_guesses = 0;
    session.bonus_total = 0;
    session.bonus_over = false;
    // Cleared once for the whole round, unlike the main game, where guesses 4 and 7 clear it
    // again.
    session.card_change_used = false;
    draw_bonus_board();
    while (session.bonus_guesses < BONUS_GUESSES && !session.bonus_over) {
        switch (read_bonus_key()) {
            case 'H':
                bonus_guess_higher();
                break;
            case 'L':
                bonus_guess_lower();
                break;
            case 'C':
                bonus_change_card();
                break;
            default:
                break;  // the round has no way out but its guesses
        }
    }
    if (session.bonus_total > 0) {
        clock_pause(2000);
        clear_message_line();
        door_goto(1, MESSAGE_ROW);
        door_fore(pc_colour::LIGHT_CYAN);
        door_back(pc_colour::BLUE);
        door_write("You have accummulated $");
        door_fore(pc_colour::WHITE);
        door_write(format_amount(session.bonus_total));
        door_fore(pc_colour::LIGHT_CYAN);
        door_write(" extra! Congratulations!");
        clock_pause(3500);
        door_back(pc_colour::BLACK);
        // The sum is not tested against the house limit here; the next place_bet does that.
        session.bankroll += session.bonus_total;
        // Drawn again because the bankroll shown during the round was the one before the bonus.
        draw_bonus_panel();
        clock_pause(2000);
    } else {
        clock_pause(1000);
    }
}

void bonus_guess_higher() {
    settle_bonus_guess(true);
}

void bonus_guess_lower() {
    settle_bonus_guess(false);
}

void bonus_change_card() {
    if (session.card_change_used) {
        clear_message_line();
        door_fore(pc_colour::LIGHT_CYAN);
        door_back(pc_colour::BLUE);
        door_goto(1, MESSAGE_ROW);
        door_write("Sorry, you have already used your Card Change!");
        clock_pause(2500);
        door_back(pc_colour::BLACK);
        return;
    }
    replace_current_card(BONUS_CHANGE_COLUMN, CardPlaces::ClearFirst);
}

void draw_bonus_panel() {
    door_fore(pc_colour::WHITE);
    door_goto(42, 14);
    door_write(std::string(6, ' '));
    door_goto(42, 14);
    door_write(format_amount(session.bonus_total));
    door_goto(42, 15);
    door_write(std::string(7, ' '));
    door_goto(42, 15);
    door_write(format_amount(session.bankroll));
    // Entries count from 1, so the array needs at least BONUS_CARD_COUNT + 1 places; value i
    // stands on row 7 + i, the first on row 8.
    for (int i = 1; i <= BONUS_CARD_COUNT; ++i) {
        door_goto(73, 7 + i);
        door_fore(pc_colour::LIGHT_GREEN);
        door_write("$");
        door_fore(pc_colour::WHITE);
        door_out << session.bonus_values[static_cast<std::size_t>(i)];
    }
}
