#pragma once
// A clean game for each test: the door fixture, a fresh session, the caller on the fake port and
// no injected cards. A script that runs out of keys ends the program (the platform's test mode
// counts the waits), so a wrong script fails instead of hanging.

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "door/door_out.h"
#include "door/terminal.h"
#include "game/cards.h"
#include "game/game_file_format.h"
#include "game/message_bar.h"
#include "game/session.h"
#include "tests/support/fake_port.h"
#include "tests/support/test_env.h"

class GameTest : public DoorTest {
  protected:
    void SetUp() override {
        DoorTest::SetUp();
        session_reset();
        remote_caller();
        door_out_open();
        terminal.more_enabled = false;
        clear_injected_cards();
        set_card_secret(std::nullopt);
    }
    void TearDown() override {
        clear_injected_cards();
        DoorTest::TearDown();
    }
    // A caller in the middle of a session on 7 March 2026 (a Saturday), with the score files in
    // place so that the session can end.
    void start_player(const std::string& name = "John Smith") {
        session.player_name = name;
        session.today_year = 2026;
        session.today_month = 3;
        session.today_day = 7;
        session.today_weekday = 6;
        session.date_text = "3-7-2026";
        session.year_text = "2026";
        session.settings.starting_cash = 500;
        session.settings.plays_per_day = 3;
        session.bankroll = 500;
        for (int i = 1; i <= BONUS_CARD_COUNT; ++i)
            session.settings.bonus_card_values[static_cast<std::size_t>(i)] =
                static_cast<std::int16_t>(100 * i);
        session.bonus_values = session.settings.bonus_card_values;
        session.players = default_players();
        session.top_ten = default_top_ten();
        session.winners = default_winners("  N/A");
        write_file("TAMBLE.TIM", "3\r\n");
    }
    // The caller's keys, taken in order by door_read_key and door_read_line.
    void type(const std::string& keys) { fake_port.incoming += keys; }
    // What the door sent since the last call.
    std::string take_sent() {
        std::string sent = fake_port.sent;
        fake_port.sent.clear();
        return sent;
    }
};

// ANSI sequences as the door sends them.
inline std::string at(int column, int row) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "f";
}
inline std::string fore(int colour) {
    static const char* const codes[16] = {"0;30", "0;34", "0;32", "0;36", "0;31", "0;35",
                                          "0;33", "0;37", "1;30", "1;34", "1;32", "1;36",
                                          "1;31", "1;35", "1;33", "1;37"};
    return std::string("\x1b[") + codes[colour] + "m";
}
inline std::string back(int colour) {
    static const int codes[8] = {40, 44, 42, 46, 41, 45, 43, 47};
    return "\x1b[" + std::to_string(codes[colour]) + "m";
}
// What clear_message_line sends: the blue bar over columns 1 to 71 of row 18.
inline std::string cleared_line() {
    return at(1, 18) + back(1) + std::string(71, ' ') + "\r\n" + back(0);
}

struct DealtCard {
    int column, row;
    std::string face;
    bool operator==(const DealtCard&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const DealtCard& card) {
    return out << "(" << card.column << "," << card.row << " " << card.face << ")";
}

// The faces the caller saw painted, in order: each card's top-left face follows a move to the
// card's corner and the black-on-light-grey colours.
inline std::vector<DealtCard> dealt_cards(const std::string& sent) {
    static const std::regex face(R"(\x1b\[(\d+);(\d+)f\x1b\[0;30m\x1b\[47m(10|[2-9JQKA]))");
    std::vector<DealtCard> cards;
    for (auto it = std::sregex_iterator(sent.begin(), sent.end(), face);
         it != std::sregex_iterator(); ++it)
        cards.push_back({std::stoi((*it)[2]), std::stoi((*it)[1]), (*it)[3]});
    return cards;
}

// How often `text` occurs in `sent`.
inline int count_of(const std::string& sent, const std::string& text) {
    int count = 0;
    for (std::size_t pos = sent.find(text); pos != std::string::npos;
         pos = sent.find(text, pos + text.size()))
        ++count;
    return count;
}
