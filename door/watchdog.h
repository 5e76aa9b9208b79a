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

void door_chat();
void door_shell();
void door_hotkey_help();
void save_screen();
void restore_screen();
