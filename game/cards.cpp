/*
 * Draws card values, paints them on the terminal and keeps the session's current card in step with
 * what is shown. A value comes from the injected queue while that holds cards, otherwise from a
 * keyed hash of the clock's time of day. Dealing and changing both draw through random_card, paint
 * at the session's card position and then store the value in the session. The queue and the secret
 * outlive a single card, so setting either affects later draws.
 */
#include "game/cards.h"

#include <deque>
#include <optional>

#include "door/terminal.h"
#include "game/game_session.h"
#include "game/message_bar.h"
#include "platform/clock.h"
#include "platform/keyed_hash.h"
#include "platform/pc_colours.h"
#include "platform/pc_text.h"
#include "platform/system_random.h"

namespace {

constexpr int CARD_WIDTH = 5;
constexpr int CARD_HEIGHT = 3;
constexpr int CARD_FACES = HIGHEST_CARD - LOWEST_CARD + 1;
constexpr char FULL_BLOCK = '\xDB';
constexpr int GAME_CHANGE_COLUMN = 10;

std::deque<int> injected;

// The session's secret, taken from the kernel at the first card: the time of day alone is known
// to every caller and shared by every node, so it must never decide a card by itself.
std::optional<HashKey> secret;

// Filled on first use and then reused; the reference refers to the stored key itself, so
// set_card_secret changes what it shows.
const HashKey& session_secret() {
    if (!secret) {
        HashKey key;
        system_random_bytes(&key, sizeof key);
        secret = key;
    }
    return *secret;
}

// Leaves light grey on black set: a full block therefore gives a solid grey card, a space a black
// gap.
void fill_card(int column, int row, char cell) {
    door_goto(column, row);
    door_back(pc_colour::BLACK);
    door_fore(pc_colour::LIGHT_GREY);
    for (int y = row; y < row + CARD_HEIGHT; ++y) {
        for (int x = column; x < column + CARD_WIDTH; ++x) {
            door_goto(x, y);
            door_write(std::string(1, cell));
        }
    }
}

}  // namespace

std::int16_t card_for_seed(std::uint32_t hundredths_of_day) {
    const HashKey& key = session_secret();
    // Rejection keeps the 13 faces exactly equally likely; a rejected value asks again with the
    // next count beside the moment.
    constexpr std::uint64_t limit = UINT64_MAX - UINT64_MAX % CARD_FACES;
    std::uint64_t value = 0;
    for (std::uint64_t attempt = 0;; ++attempt) {
        // The moment fills the low 32 bits and the attempt the high ones, so a retry never repeats
        // an earlier input.
        value = keyed_hash(key, (attempt << 32) | hundredths_of_day);
        if (value < limit) break;
    }
    // Remainder 0 gives 2, remainder 12 gives 14, the ace.
    return static_cast<std::int16_t>(LOWEST_CARD + static_cast<int>(value % CARD_FACES));
}

std::int16_t random_card() {
    if (!injected.empty()) {
        const int card = injected.front();
        injected.pop_front();
        return static_cast<std::int16_t>(card);
    }
    const ClockTime now = clock_time();
    // For example, 13:00:00.50 gives 4,680,050; the day's last hundredth gives 8,639,999, well
    // within 32 bits.
    const std::uint32_t seed =
        ((static_cast<std::uint32_t>(now.hour) * 60 + now.minute) * 60 + now.second) * 100 +
        now.hundredths;
    return card_for_seed(seed);
}

std::string card_face(int value) {
    switch (value) {
        case 11:
            return "J";
        case 12:
            return "Q";
        case 13:
            return "K";
        case 14:
            return "A";
        default:
            return pc_decimal(value);
    }
}

void paint_card(int column, int row, int value) {
    fill_card(column, row, FULL_BLOCK);
    door_goto(column, row);
    door_fore(pc_colour::BLACK);
    door_back(pc_colour::LIGHT_GREY);
    door_write(card_face(value));
    // The two-character face starts one column earlier, so both forms end in the card's last
    // column.
    if (value == 10) {
        door_goto(column + 3, row + 2);
        door_write("10");
    } else {
        door_goto(column + 4, row + 2);
        door_writeln(card_face(value));
    }
    door_back(pc_colour::BLACK);
}

void draw_card(int column, int row, int value) {
    fill_card(column, row, ' ');
    paint_card(column, row, value);
}

void deal_card() {
    const std::int16_t card = random_card();
    draw_card(session.card_column, session.card_row, card);
    session.current_card = card;
}

void change_card() {
    // Cleared before the check, so a refused change also drops the placed bet.
    session.bet_placed = false;
    if (session.card_change_used) {
        clear_message_line();
        door_fore(pc_colour::WHITE);
        door_back(pc_colour::BLUE);
        door_goto(1, MESSAGE_ROW);
        door_write("You have already used your Card Change for this row!");
        door_back(pc_colour::BLACK);
        clock_pause(2500);
        return;
    }
    replace_current_card(GAME_CHANGE_COLUMN, CardPlaces::PaintOver);
}

// Draws once and shows that value in both places. It doesn't test card_change_used itself; the
// caller must do so first.
void replace_current_card(int change_column, CardPlaces places) {
    session.change_column = static_cast<std::int16_t>(change_column);
    session.replacement_card = random_card();
    const auto show = places == CardPlaces::ClearFirst ? draw_card : paint_card;
    show(session.change_column, session.card_row, session.replacement_card);
    show(session.card_column, session.card_row, session.replacement_card);
    session.current_card = session.replacement_card;
    session.card_change_used = true;
}

void inject_cards(const std::vector<int>& cards) {
    // Replaces whatever was still queued; an empty list hands the next draw to the generator.
    injected.assign(cards.begin(), cards.end());
}

void clear_injected_cards() {
    injected.clear();
}

void set_card_secret(std::optional<HashKey> key) {
    secret = key;
}
