#pragma once
// tambleset's main menu: drawn anew each time the utility comes back to it, one key press (no
// Enter, no echo, either case) choosing what follows.

#include <cstdint>

enum class MenuAction : std::uint8_t { Configure, Reset, Quit, Save, Redraw };

// The action of a key press on the menu: only the letters shown act.
MenuAction menu_action(std::uint8_t key);

void draw_main_menu();
// Hides the cursor and runs the menu until Q or X end the program.
[[noreturn]] void run_setup();
