#pragma once
// The PC keyboard as the BIOS delivers it: a queue of key codes, where a plain key is its
// character and an extended key (ALT-letter, arrow, F-key, Home, End, ...) is 0 followed by
// its scan code. Only the sysop's keyboard fills it; a caller's bytes never arrive here.

#include <cstdint>
#include <string_view>

// Scan codes of the extended keys the host terminal produces.
namespace scan {
inline constexpr std::uint8_t F1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t F11 = 133;
inline constexpr std::uint8_t F12 = 134;
inline constexpr std::uint8_t HOME = 71;
inline constexpr std::uint8_t UP = 72;
inline constexpr std::uint8_t PAGE_UP = 73;
inline constexpr std::uint8_t LEFT = 75;
inline constexpr std::uint8_t RIGHT = 77;
inline constexpr std::uint8_t END = 79;
inline constexpr std::uint8_t DOWN = 80;
inline constexpr std::uint8_t PAGE_DOWN = 81;
inline constexpr std::uint8_t INSERT = 82;
inline constexpr std::uint8_t DELETE = 83;
}  // namespace scan

// The ALT scan code of a letter A..Z (either case), 0 for anything else.
std::uint8_t alt_scan_code(char letter);

// True when a key code is waiting. Gives the registered key source (the console, reading its
// terminal) a chance to fill the queue first.
bool keyboard_key_pressed();
void keyboard_set_key_source(void (*poll)());
// The next key code; waits (sleeping) until there is one. A headless console never has one,
// so callers ask keyboard_key_pressed first unless they mean to wait for the sysop.
std::uint8_t keyboard_read_key();
// Whether keyboard_read_key is waiting for a key now (for a source of keys that goes away).
bool keyboard_awaited();

// Whether extended keys for the sysop (ALT-letters and arrows) are delivered at all. Off when the
// console's terminal may be the caller's own (a drop-file run marked local); the keys are then
// dropped at the source.
void keyboard_set_sysop_keys(bool allowed);
bool keyboard_sysop_keys();

// Feeding the queue: the host terminal, and tests.
void keyboard_push(std::uint8_t code);
void keyboard_push_extended(std::uint8_t scan_code);
void keyboard_push_text(std::string_view text);
void keyboard_clear();
