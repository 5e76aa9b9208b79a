#pragma once
// The screen and key primitives tambleset's screens are made of: white prompts, answers typed
// in cyan, light-blue frames, all on black; key presses without echo; and the way out.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ascii.h"
#include "platform/pc_colours.h"

// The small filled square that begins the closing messages.
inline constexpr char SQUARE_BULLET = '\xFE';

// Clears the whole screen to black.
void clear_setup_screen();
// Writes `text` in `color` at the cursor, or at (column, row).
void write_colored(int color, std::string_view text);
void write_at(int column, int row, int color, std::string_view text);
// A single-line box in light blue, corners at the given cells.
void draw_frame(int left, int top, int right, int bottom);
// Blanks over rows 23 up to 6, the area below the configuration banner.
void clear_work_area();

// One key press without echo. An extended key (0 and a scan code) comes back as 0, whole, so
// that a cursor key's scan code is never taken for a letter (Page Down is 'Q', Insert 'R').
std::uint8_t read_key_press();
inline constexpr std::uint8_t KEY_ENTER = ascii::CR;
inline constexpr std::uint8_t KEY_ESCAPE = ascii::ESC;

// One typed line in cyan with echo and line editing, ended by Enter. `offered` stands in the
// answer's place first: Enter keeps it, Backspace edits it, and the first other key typed
// replaces it. Esc gives nothing: the sysop leaves the questions.
std::optional<std::string> read_answer(std::string_view offered = {});
// The reason an answer is asked again, in light red on the row kept for it; an empty reason
// clears that row. The colour in use stays as it was.
void show_reason(int column, std::string_view reason);
// The prompt in the current colour at (column, row), the rest of the row cleared so that an
// answer asked again does not stand beside the old one.
void write_prompt_at(int column, int row, std::string_view prompt);

// The square in white, then `text` in light blue, a line end and an empty line. The messages
// shown are written again to the terminal once the screen is given back at the end, where
// they stay readable.
void show_bullet_message(std::string_view text);
// The closing message of Q and X: " Tamble Configuration Completed.".
void show_completed();
// The closing messages shown so far in this run, as CP437 text with line ends.
std::string closing_messages();
void forget_closing_messages();
// Sets the normal cursor back, gives the terminal back, writes the closing messages there and
// ends the program with `code`.
[[noreturn]] void finish_setup(int code);
