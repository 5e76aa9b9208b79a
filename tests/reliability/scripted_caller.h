#pragma once
// A caller that plays by what the door shows: it knows each prompt the door waits at by the text
// the door's output ends with, and answers it so that a session moves on: the instructions, a
// game or more with the smallest bets and the likelier guess, the bonus round, the score screens
// and the farewell.

#include <cstdint>
#include <string>

#include "tests/reliability/door_process.h"

enum class Wait {
    ended,  // the door ended (or the bound passed) without waiting at a known prompt
    instructions_question,
    page_prompt,
    any_key,
    menu,
    bet_line,
    guess_key,
    bonus_key,
};
const char* wait_name(Wait wait);

// The prompt that `output` ends with, or `ended`.
Wait wait_of(const std::string& output);

struct PlayPlan {
    bool instructions = false;  // "y" at the instructions question
    int games = 1;              // games to start from the menu before quitting
    bool until_bonus = false;   // go on playing (up to the daily limit) until a bonus round
    int bet = 1;                // the amount typed at every bet prompt
    int games_started = 0;
    bool bonus_seen = false;
};

// The bankroll the door last showed the caller (the status panel or the bonus panel), 0 after
// a bankruptcy, or -1 when it has shown none yet.
std::int32_t last_bankroll_shown(const std::string& output);

// The keys that answer `wait` by the plan; the guess by the last card dealt in `output`.
std::string reply_to(Wait wait, const std::string& output, PlayPlan& plan);

// Plays a door by a plan, one prompt at a time.
class ScriptedCaller {
  public:
    ScriptedCaller(DoorProcess& door, PlayPlan plan) : door_(door), plan_(plan) {}
    // Reads until the door waits at a prompt it has sent since the last answer; `ended` when it
    // ends or the bound passes.
    Wait next(std::chrono::milliseconds bound = 60s);
    // Answers the prompt by the plan.
    void answer(Wait wait);
    // Plays on until the door waits at `target` (true) or ends (false).
    bool play_until(Wait target);
    // Plays the plan to its end.
    void play_to_end();
    const PlayPlan& plan() const { return plan_; }

  private:
    DoorProcess& door_;
    PlayPlan plan_;
    std::size_t answered_at_ = 0;
};
