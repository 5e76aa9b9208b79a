/*
 * Plays one game of higher-or-lower guesses against a bankroll. play_game applies the daily limit
 * and hands over to play_round, which deals a first card and then goes between place_bet and the
 * guess keys until eight guesses are settled. settle_guess deals the next card, compares it with
 * the one before and changes session.bankroll by the bet or the tie penalty. The state is shared
 * through session, so place_bet must have set bet and tie_penalty before a guess is settled.
 */
#include "game/betting_round.h"

#include <string>

#include "door/door_out.h"
#include "door/session_end.h"
#include "door/terminal.h"
#include "game/board.h"
#include "game/bonus_round.h"
#include "game/cards.h"
#include "game/game_file_reader.h"
#include "game/game_session.h"
#include "game/message_bar.h"
#include "game/score_screens.h"
#include "game/session_exit.h"
#include "platform/clock.h"
#include "platform/pc_colours.h"
#include "platform/pc_text.h"

namespace {

constexpr int GUESSES_PER_GAME = 8;
constexpr int CARD_STEP = 6;

enum class Guess : std::uint8_t { higher, lower };

void show_message(int colour, std::string_view text, std::int64_t pause_ms) {
    clear_message_line();
    write_message(colour, text, pause_ms);
}

void show_bet_prompt() {
    clear_message_line();
    door_goto(1, MESSAGE_ROW);
    door_fore(pc_colour::LIGHT_CYAN);
    door_back(pc_colour::BLUE);
    constexpr std::string_view PROMPT = "Place your bet amount, [ ]ll, [ ]alf, or [";
    door_write(PROMPT);
    write_prompt_keys(PROMPT, "AHC", "]hange Card: ");
}

char read_guess_key() {
    clear_message_line();
    door_back(pc_colour::BLUE);
    door_fore(pc_colour::LIGHT_CYAN);
    door_goto(1, MESSAGE_ROW);
    constexpr std::string_view PROMPT = "[ ]igher, [ ]ower, [ ]et Change, or [";
    door_writeln(PROMPT);
    write_prompt_keys(PROMPT, "HLBQ", "]uit: ");
    const char key = read_higher_lower_key();
    door_back(pc_colour::BLACK);
    return key;
}

void show_tie() {
    clear_message_line();
    door_goto(1, MESSAGE_ROW);
    door_fore(pc_colour::LIGHT_CYAN);
    door_back(pc_colour::BLUE);
    door_write("It's a Tie! You lose $ ");
    door_fore(pc_colour::WHITE);
    door_write(format_amount(session.tie_penalty));
    clock_pause(2500);
    door_back(pc_colour::BLACK);
    clear_message_line();
}

// The next place on the board: three cards on the first row, three on the second, two on the
// third; each new row brings the card change back.
void advance_card_place() {
    session.card_column = static_cast<std::int16_t>(session.card_column + CARD_STEP);
    ++session.guesses;
    // Guesses 1 to 3 step right from the first card. Guess 4 starts again at row 8, column 20, and
    // 5 and 6 take columns 26 and 32; guess 7 starts at row 4, column 20, and guess 8 takes column
    // 26.
    if (session.guesses == 4 || session.guesses == 7) {
        session.card_change_used = false;
        session.card_row = session.guesses == 4 ? 8 : 4;
        session.card_column = 20;
    }
}

void settle_guess(Guess guess) {
    // Cleared so that play_round asks for a fresh bet before the next guess.
    session.bet_placed = false;
    advance_card_place();
    // The old card is saved before deal_card replaces it; the other way round, the comparison
    // would see the same card twice.
    session.previous_card = session.current_card;
    deal_card();
    const bool right = guess == Guess::higher ? session.previous_card < session.current_card
                                              : session.current_card < session.previous_card;
    if (right) {
        ++session.correct;
        show_message(pc_colour::YELLOW, "Correct!!", 1500);
        // A win is not tested against the house limit here; place_bet does that before it takes
        // the next bet.
        session.bankroll += session.bet;
    } else if (session.previous_card == session.current_card) {
        // A tie counts as neither correct nor wrong, but it uses up a guess and costs the tie
        // penalty.
        show_tie();
        session.bankroll -= session.tie_penalty;
        check_bankroll();
    } else {
        ++session.wrong;
        show_message(pc_colour::WHITE,
                     guess == Guess::higher ? "Wrong!  It was Lower!" : "Wrong! It was Higher!",
                     1000);
        session.bankroll -= session.bet;
        check_bankroll();
    }
    draw_status_panel();
}

// The length is tested first, so an empty line never reaches line[0], and "All" is not taken for A
// but goes on to bet_amount.
bool is_one_of(std::string_view line, std::string_view letters) {
    return line.size() == 1 && letters.find(line[0]) != std::string_view::npos;
}

}  // namespace

std::int32_t bet_amount(std::string_view line) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) return 0;
    std::int32_t value = 0;
    return convert_number(line.substr(start), value) ? value : 0;
}

void play_game() {
    if (session.plays_today < session.settings.plays_per_day) {
        // Counted before the round starts, so a game left halfway still uses up a play. With a
        // limit of 3, the third game starts at 2 and the fourth is refused.
        ++session.plays_today;
        play_round();
        return;
    }
    clear_message_line();
    door_goto(1, MESSAGE_ROW);
    door_fore(pc_colour::LIGHT_CYAN);
    door_back(pc_colour::BLUE);
    door_write("Sorry you may only play ");
    door_fore(pc_colour::WHITE);
    door_out << session.settings.plays_per_day;
    door_fore(pc_colour::LIGHT_CYAN);
    door_write(" games per day!");
    clock_pause(3000);
    door_back(pc_colour::BLACK);
}

void play_round() {
    session.card_change_used = false;
    session.guesses = 0;
    session.correct = 0;
    session.wrong = 0;
    // The card place is not set here, so session.card_row and session.card_column must already
    // point at the first place on the board.
    deal_card();
    session.bet_placed = false;
    // The count moves on in settle_guess, so changing the bet or pressing an unknown key costs no
    // guess.
    while (session.guesses < GUESSES_PER_GAME) {
        if (!session.bet_placed) place_bet();
        switch (read_guess_key()) {
            case 'H':
                guess_higher();
                break;
            case 'L':
                guess_lower();
                break;
            case 'B':
                place_bet();
                break;
            case 'Q':
                end_session();
            default:
                break;
        }
    }
    // Ties are in neither count: 3 correct, 3 wrong and 2 ties still reach the bonus round, since
    // 3 >= 3.
    if (session.correct >= session.wrong) {
        bonus_round();
    } else {
        show_message(pc_colour::WHITE,
                     "Sorry, you did not correctly guess enough to continue to the Bonus Round.",
                     4000);
    }
}

void place_bet() {
    session.bet /= 2;
    check_bankroll();
    for (;;) {
        show_bet_prompt();
        const std::string line = door_read_line();
        door_back(pc_colour::BLACK);
        if (is_one_of(line, "Aa")) {
            session.bet_placed = true;
            session.bet = session.bankroll;
        } else if (is_one_of(line, "Cc")) {
            change_card();
        } else if (is_one_of(line, "Hh")) {
            session.bet = session.bankroll / 2;
            session.bet_placed = true;
        } else {
            session.bet = bet_amount(line);
            session.bet_placed = true;
        }
        // With a bankroll of 500, a typed 500 is taken, while 501, 0 or unreadable text brings the
        // prompt back.
        if (session.bet_placed && session.bet >= 1 && session.bet <= session.bankroll) break;
        if (is_one_of(line, "AaHhCc")) break;
    }
    // Whole-number division: a bet of 101 costs 50 on a tie, and a bet of 1 costs nothing.
    session.tie_penalty = session.bet / 2;
}

void guess_higher() {
    settle_guess(Guess::higher);
}

void guess_lower() {
    settle_guess(Guess::lower);
}

void check_bankroll() {
    if (session.bankroll <= 0) {
        clear_message_line();
        session.bankroll = 0;
        set_session_end(SessionEnd::bankrupt);
        write_message(pc_colour::WHITE, "You've gone bankrupt!!  Game Over!", 2000);
        end_session();
    }
    if (session.bankroll >= HOUSE_LIMIT) {
        clear_message_line();
        set_session_end(SessionEnd::house_limit);
        write_message(pc_colour::WHITE, "The house limit is $1,000,000,000.  Good Job!  Game Over!",
                      3500);
        record_limit_buster();
        // Put back to the starting cash after the record is made and before end_session runs.
        session.bankroll = session.settings.starting_cash;
        end_session();
    }
}
