#pragma once
// The sysop's keys on the local keyboard: the ALT-letter hot keys and the arrows that change the
// caller's time.

#include <array>
#include <cstdint>
#include <string>

// The sysop's hot keys, one slot per letter A..Z.
using HotkeyAction = void (*)();
struct Hotkey {
    HotkeyAction action = nullptr;
    std::string name;  // empty: no name
};
extern std::array<Hotkey, 26> HOTKEYS;
// Scan code -> letter of the ALT-letter keys, 0 where a scan code is no letter.
extern const std::array<char, 51> ALT_SCAN_LETTERS;

// Empties the hot-key table and fills the four slots of the sysop's keys.
void hotkeys_reset();
// A local extended key (the scan code after the 0 prefix): runs its hot key or changes the time
// by the arrows and gives 0 (used up), or gives the scan code as the key for the game.
char sysop_extended_key(std::uint8_t scan_code);
