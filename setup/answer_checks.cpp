/*
 * Decides whether a typed answer is kept, and otherwise picks the one line saying why the question
 * comes again. Each check returns either a value with an empty reason or no value with a reason,
 * and keeps no state between calls.
 */
#include "setup/answer_checks.h"

#include "setup/setup_answers.h"

namespace {

constexpr std::string_view NOT_A_WHOLE_NUMBER = "Please type a whole number, digits only.";

// The reason is held as a view, so it must outlive the result; the string literals passed here do.
template <typename Value>
CheckedAnswer<Value> asked_again(std::string_view reason) {
    return {std::nullopt, reason};
}

}  // namespace

CheckedAnswer<std::string> check_name(std::string_view answer) {
    // An empty answer finds nothing either, so this one test covers both cases.
    if (answer.find_first_not_of(' ') == std::string_view::npos) {
        return asked_again<std::string>("A name is needed here; it cannot be left empty.");
    }
    return {std::string(answer), {}};
}

CheckedAnswer<std::string> check_com_port(std::string_view answer) {
    const std::optional<std::int64_t> port = parse_decimal(answer);
    if (!port) return asked_again<std::string>(NOT_A_WHOLE_NUMBER);
    if (*port < 1 || *port > 4) return asked_again<std::string>("The COM port is 1, 2, 3 or 4.");
    return {std::string(answer), {}};
}

CheckedAnswer<std::string> check_mono(std::string_view answer) {
    if (std::optional<std::string> line = mono_line_for(answer)) return {std::move(line), {}};
    return asked_again<std::string>("Please answer Y or N.");
}

CheckedAnswer<std::string> check_bbs_type(std::string_view answer) {
    if (std::optional<std::string> line = bbs_type_line_for(answer)) return {std::move(line), {}};
    // The answer is already refused here; parsing it only chooses between the two reasons.
    if (!parse_decimal(answer)) return asked_again<std::string>(NOT_A_WHOLE_NUMBER);
    return asked_again<std::string>("Please choose a number from the list, 0 to 10.");
}

CheckedAnswer<std::int16_t> check_game_number(GameNumber field, std::string_view answer) {
    const std::optional<std::int64_t> value = parse_decimal(answer);
    if (!value) return asked_again<std::int16_t>(NOT_A_WHOLE_NUMBER);
    // Tested in 64 bits before the narrowing, since 32768 as an int16_t would turn into -32768.
    if (*value >= 1 && *value <= 32767) return {static_cast<std::int16_t>(*value), {}};
    switch (field) {
        case GameNumber::PlaysPerDay:
            return asked_again<std::int16_t>("Games per day must be from 1 to 32767.");
        case GameNumber::StartingCash:
            return asked_again<std::int16_t>("Starting cash must be from 1 to 32767 dollars.");
        case GameNumber::BonusCardValue:
            break;
    }
    return asked_again<std::int16_t>("A bonus card pays from 1 to 32767 dollars.");
}
