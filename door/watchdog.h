#pragma once
// The call watchdog: the raw key source of the door terminal. While waiting for a key it watches
// the caller's carrier and time, keeps the status line, and runs the sysop's hot keys.

#include <array>
#include <cstdint>
#include <string>

// The next raw key from the caller or the local keyboard, never 0. Sets last_key_remote.
char door_wait_key();

// Draws the status line on the bottom row and ends the call when the time is up.
void door_update_status();
std::int16_t door_minutes_left();
struct Elapsed {
    std::int32_t hours = 0, minutes = 0, seconds = 0;
};
Elapsed door_elapsed(int h0, int m0, int s0, int h1, int m1, int s1);
// The time part of the status line ("19:60   "): minutes one less than those left, seconds
// counted from 60 down to 1.
std::string status_time_text(std::int16_t time_left, std::int16_t adjust, const Elapsed& elapsed);

// Minutes the sysop's arrow keys added or took away.
extern std::int16_t time_adjust;
// The status line's fixed parts have been drawn.
extern bool status_drawn;

// The sysop's hot keys, one slot per letter A..Z.
using HotkeyAction = void (*)();
struct Hotkey {
    HotkeyAction action = nullptr;
    std::string name;  // empty: no name
};
extern std::array<Hotkey, 26> HOTKEYS;
// Scan code -> letter of the ALT-letter keys, 0 where a scan code is no letter.
extern const std::array<char, 51> ALT_SCAN_LETTERS;

// Start-up: time_adjust 0, the status line to be drawn afresh, the four hot keys filled.
void watchdog_reset();
// Empties the hot-key table and fills the four slots of the sysop's keys.
void hotkeys_reset();
// A local extended key (the scan code after the 0 prefix): runs its hot key or changes the time
// by the arrows and gives 0 (used up), or gives the scan code as the key for the game.
char sysop_extended_key(std::uint8_t scan_code);

void door_chat();
void door_shell();
void door_hotkey_help();
// The help box itself, on the local screen from the text area's top.
void draw_hotkey_help();
void save_screen();
void restore_screen();
