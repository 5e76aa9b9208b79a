#pragma once
// The blue bar on which every prompt and message of the game stands, and the other small screen
// routines every part of the game uses.

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int MESSAGE_ROW = 18;

void clear_message_line();
// A message on the blue bar (cleared just before), in one colour, held for `pause_ms`.
void write_message(int colour, std::string_view text, std::int64_t pause_ms);
// The keys of a prompt just written on the bar: each letter in white in the gap the prompt's
// text leaves after each "[", then the closing text in light cyan.
void write_prompt_keys(std::string_view prompt, std::string_view letters, std::string_view closing);
void press_any_key();
// The key of a Higher/Lower prompt, in upper case: the caller's cursor Up and Down (which the
// door terminal gives as control-E and control-X) are how many think of higher and lower.
char read_higher_lower_key();
// An amount with its thousands grouped by commas ("-1,234,567").
std::string format_amount(std::int32_t amount);
