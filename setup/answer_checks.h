#pragma once
// Whether a typed answer fits its question, and if not, the one line that tells the sysop why it
// is asked again. Pure: the questions themselves live in configure.cpp.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What one answer gives: the value to keep, or the reason it is asked again (empty when the
// value holds).
template <typename Value>
struct CheckedAnswer {
    std::optional<Value> value;
    std::string_view reason;
};

// A name (the sysop's, the BBS's): kept as typed, but never empty or blank, which the door
// would read as no name at all.
CheckedAnswer<std::string> check_name(std::string_view answer);
// The COM port: 1 to 4, kept as typed (the door reads it by its own number rule).
CheckedAnswer<std::string> check_com_port(std::string_view answer);
// The monochrome question: the line MONO or ;MONO.
CheckedAnswer<std::string> check_mono(std::string_view answer);
// The BBS list: the BBSTYPE line of the choice.
CheckedAnswer<std::string> check_bbs_type(std::string_view answer);

// The game's numbers: whole numbers from 1 to 32767. A game limit of 0 would lock every caller
// out, and a starting cash or bonus value of 0 or less bankrupts callers or takes money for a
// right guess.
enum class GameNumber : std::uint8_t { PlaysPerDay, StartingCash, BonusCardValue };
CheckedAnswer<std::int16_t> check_game_number(GameNumber field, std::string_view answer);
