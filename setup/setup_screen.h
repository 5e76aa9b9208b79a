#pragma once
// The screen and key primitives tambleset's screens are made of: white prompts, answers typed
// in cyan, light-blue frames, all on black; key presses without echo; and the way out.

#include <cstdint>
#include <string>
#include <string_view>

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
// One typed line in cyan with echo and line editing, ended by Enter.
std::string read_answer();
// The prompt in the current colour at (column, row), the rest of the row cleared so that an
// answer asked again does not stand beside the old one.
void write_prompt_at(int column, int row, std::string_view prompt);

// The square in white, then `text` in light blue, a line end and an empty line.
void show_bullet_message(std::string_view text);
// The closing message of Q and X: " Tamble Configuration Completed.".
void show_completed();
// Sets the normal cursor back and ends the program with `code`.
[[noreturn]] void finish_setup(int code);
