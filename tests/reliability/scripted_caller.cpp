/*
 * Works out from the raw bytes the door has sent which prompt it is waiting at, and picks the keys
 * that move the session on. ScriptedCaller loops over this: next() waits for a prompt that arrived
 * after the last answer, answer() asks reply_to() for the keys and types them, and play_until()
 * repeats the two. The plan carries counts from one answer to the next, and the recorded output
 * length keeps a prompt from being answered twice.
 */
#include "tests/reliability/scripted_caller.h"

#include <regex>

namespace {

struct Prompt {
    const char* ending;
    Wait wait;
};

// The last text each prompt sends before the door waits; the menu and the guess prompt both end
// in "]uit: ", and the bet and bonus prompts in "]hange Card: ", told apart by what came before.
const Prompt PROMPTS[] = {
    {"Instructions? (y/N): ", Wait::instructions_question},
    {"Continue,Stop,Non-stop ? ", Wait::page_prompt},
    {"] to Continue:", Wait::any_key},
    {"]uit: ", Wait::menu},
    {"]hange Card: ", Wait::bet_line},
};

// The face of the last card dealt: each card's top-left face follows a move to the card's
// corner and the black-on-light-grey colours.
int last_card_value(const std::string& output) {
    // "10" needs its own alternative, as the character class has no "1" and would miss that card.
    static const std::regex face(R"(\x1b\[\d+;\d+f\x1b\[0;30m\x1b\[47m(10|[2-9JQKA]))");
    std::string last;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), face);
         it != std::sregex_iterator(); ++it)
        last = (*it)[1];
    // With no card found the value is 8, which makes the guess "l".
    if (last.empty()) return 8;
    if (last == "J") return 11;
    if (last == "Q") return 12;
    if (last == "K") return 13;
    if (last == "A") return 14;
    return std::stoi(last);
}

}  // namespace

// Takes the last amount drawn in either panel, with commas removed, so "1,250" gives 1250.
std::int32_t last_bankroll_shown(const std::string& output) {
    // The status panel blanks its field and writes the amount with a line end; the bonus panel
    // writes it without one.
    static const std::regex panel(
        R"(\x1b\[4;58f {14}\r\n\x1b\[4;58f([-0-9,]+)\r\n|\x1b\[15;42f {7}\x1b\[15;42f([-0-9,]+))");
    std::int32_t bankroll = -1;
    std::size_t shown_at = 0;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), panel);
         it != std::sregex_iterator(); ++it) {
        std::string digits = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
        std::erase(digits, ',');
        bankroll = static_cast<std::int32_t>(std::stol(digits));
        shown_at = static_cast<std::size_t>(it->position());
    }
    const std::size_t bankrupt = output.rfind("You've gone bankrupt!!");
    // Bankruptcy counts only when its message comes after the last amount; an amount drawn later,
    // as in a new game, wins.
    if (bankrupt != std::string::npos && (bankroll < 0 || bankrupt > shown_at)) return 0;
    return bankroll;
}

const char* wait_name(Wait wait) {
    switch (wait) {
        case Wait::ended:
            return "ended";
        case Wait::instructions_question:
            return "instructions question";
        case Wait::page_prompt:
            return "page prompt";
        case Wait::any_key:
            return "press any key";
        case Wait::menu:
            return "menu";
        case Wait::bet_line:
            return "bet line";
        case Wait::guess_key:
            return "guess key";
        case Wait::bonus_key:
            return "bonus prompt";
    }
    return "?";
}

// The door's notices (time left, inactivity) stand on row 24 after a prompt, the cursor sent back
// to it: the prompt is still the last thing the door asked.
std::string without_trailing_notice(const std::string& output) {
    const std::size_t at = output.rfind("\x1b[24;1f");
    if (at == std::string::npos) return output;
    const std::size_t closing = output.rfind(" *** ");
    if (closing == std::string::npos || closing < at) return output;
    // Past the five characters of " *** " only colour and cursor sequences, ending in "m" or "f",
    // may follow. Any other text means the door has written since the notice, so the output is
    // returned whole.
    for (std::size_t i = closing + 5; i < output.size();) {
        if (output[i] != '\x1b') return output;
        i = output.find_first_of("mf", i);
        if (i == std::string::npos) return output;
        ++i;
    }
    std::string before = output.substr(0, at);
    // A notice may be preceded by a bell, which would otherwise hide the prompt's ending.
    if (before.ends_with('\a')) before.pop_back();
    return before;
}

Wait wait_of(const std::string& whole_output) {
    const std::string output = without_trailing_notice(whole_output);
    for (const Prompt& prompt : PROMPTS) {
        if (!output.ends_with(prompt.ending)) continue;
        if (prompt.wait == Wait::menu) {
            const std::size_t menu = output.rfind("]nstructions, or [");
            const std::size_t guess = output.rfind("]et Change, or [");
            // Both texts can be in the output of a long session, so the later one tells which
            // prompt is current.
            if (guess != std::string::npos && (menu == std::string::npos || guess > menu))
                return Wait::guess_key;
        }
        if (prompt.wait == Wait::bet_line) {
            const std::size_t bet = output.rfind("Place your bet amount");
            const std::size_t bonus = output.rfind("]ower, or [");
            if (bonus != std::string::npos && (bet == std::string::npos || bonus > bet))
                return Wait::bonus_key;
        }
        return prompt.wait;
    }
    return Wait::ended;
}

Wait ScriptedCaller::next(std::chrono::milliseconds bound) {
    const std::size_t after = answered_at_;
    door_.wait_until(
        [after](const std::string& output) {
            return output.size() > after && wait_of(output) != Wait::ended;
        },
        bound);
    // When the bound passes with nothing new, the old prompt still ends the output; without this
    // check it would be reported, and answered, again.
    if (door_.output().size() <= after) return Wait::ended;
    return wait_of(door_.output());
}

void ScriptedCaller::answer(Wait wait) {
    // Noted before typing, so that whatever the door sends in reply counts as new.
    answered_at_ = door_.output().size();
    door_.type(reply_to(wait, door_.output(), plan_));
}

// The target prompt is left unanswered: the caller of this method must answer it, or the next call
// finds the same prompt again.
bool ScriptedCaller::play_until(Wait target) {
    for (;;) {
        const Wait wait = next();
        if (wait == target) return true;
        if (wait == Wait::ended) return false;
        answer(wait);
    }
}

void ScriptedCaller::play_to_end() {
    play_until(Wait::ended);
}

// Updates the plan as well as reading it, so call it once for each prompt answered.
std::string reply_to(Wait wait, const std::string& output, PlayPlan& plan) {
    switch (wait) {
        case Wait::instructions_question:
            return plan.instructions ? "y" : "n";
        case Wait::page_prompt:
            return "n";
        case Wait::any_key:
            return " ";
        case Wait::menu:
            // With games = 0 the first menu gets "q"; until_bonus goes on past games, up to 30
            // started, until a bonus prompt has been answered.
            if (plan.games_started < plan.games ||
                (plan.until_bonus && !plan.bonus_seen && plan.games_started < 30)) {
                ++plan.games_started;
                return "p";
            }
            return "q";
        case Wait::bet_line:
            return std::to_string(plan.bet) + "\r";
        case Wait::guess_key:
            // Values run from 2 to 14: above a 7 there are seven values and below it five, so "h";
            // an 8 has six on each side and gets "l".
            return last_card_value(output) <= 7 ? "h" : "l";
        case Wait::bonus_key:
            plan.bonus_seen = true;
            return last_card_value(output) <= 7 ? "h" : "l";
        case Wait::ended:
            break;
    }
    return "";
}
