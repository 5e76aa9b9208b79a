#pragma once
// The host terminal's keys as a PC's: cursor and editing keys in both forms terminals send, the
// function keys as extended scan codes, characters in code page 437. For the host terminal alone.

#include <cwchar>

struct TerminalKey {
    bool function = false;  // a KEY_ code, else a character
    wint_t value = 0;
};

// Teaches curses both forms of the cursor and editing keys (normal and application keypad).
void host_keys_define_common();
// The next key curses has; false when there is none.
bool host_keys_read(TerminalKey& key);
// Queues on the keyboard what the key is on a PC; keys a PC does not have are dropped.
void host_keys_push_function(wint_t key);
void host_keys_push_character(wint_t ch);
// The keys that leave at the size notice: nothing else can be seen or answered there.
bool host_keys_leave_notice(const TerminalKey& key);
bool host_keys_ascii_letter(const TerminalKey& key);
