/*
 * Turns what curses reads from the terminal into PC keystrokes on the keyboard queue. The
 * sequences are registered with curses first, so that a later read yields one key code instead of
 * an escape and loose characters. Each key read carries a flag saying whether it is a function
 * code or a character, and that flag decides which of the two push functions fits it.
 */
#include "platform/console/host_keys.h"

#include <cstdint>

#include "platform/ascii.h"
#include "platform/console/keyboard.h"
#include "platform/cp437.h"

// The wide-character API of ncursesw. Included last: its macros (erase, clear, move, ...)
// would otherwise reach the standard headers.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

namespace {

constexpr std::uint8_t PC_BACKSPACE = ascii::BS;
constexpr std::uint8_t PC_ENTER = ascii::CR;
constexpr std::uint8_t PC_ESCAPE = ascii::ESC;
constexpr wint_t ASCII_DELETE = ascii::DEL;

// Cursor and editing keys in both of the forms terminals send (normal and application keypad
// mode), whatever the terminal's description says: many send one form in either mode.
struct KeySequence {
    const char* bytes;
    int key;
};
constexpr KeySequence COMMON_KEYS[] = {
    {"\x1b[A", KEY_UP},    {"\x1bOA", KEY_UP},    {"\x1b[B", KEY_DOWN},   {"\x1bOB", KEY_DOWN},
    {"\x1b[C", KEY_RIGHT}, {"\x1bOC", KEY_RIGHT}, {"\x1b[D", KEY_LEFT},   {"\x1bOD", KEY_LEFT},
    {"\x1b[H", KEY_HOME},  {"\x1bOH", KEY_HOME},  {"\x1b[1~", KEY_HOME},  {"\x1b[7~", KEY_HOME},
    {"\x1b[F", KEY_END},   {"\x1bOF", KEY_END},   {"\x1b[4~", KEY_END},   {"\x1b[8~", KEY_END},
    {"\x1b[2~", KEY_IC},   {"\x1b[3~", KEY_DC},   {"\x1b[5~", KEY_PPAGE}, {"\x1b[6~", KEY_NPAGE},
};

}  // namespace

void host_keys_define_common() {
    for (const KeySequence& sequence : COMMON_KEYS)
        define_key(sequence.bytes, sequence.key);
}

namespace {

// The keypad corners share the codes of Home, End, Page Up and Page Down. A result of 0 means the
// key has no PC counterpart here, and the caller then queues nothing.
std::uint8_t extended_scan_code(wint_t key) {
    switch (key) {
        case KEY_UP:
            return scan::UP;
        case KEY_DOWN:
            return scan::DOWN;
        case KEY_LEFT:
            return scan::LEFT;
        case KEY_RIGHT:
            return scan::RIGHT;
        case KEY_HOME:
        case KEY_A1:
            return scan::HOME;
        case KEY_END:
        case KEY_C1:
            return scan::END;
        case KEY_PPAGE:
        case KEY_A3:
            return scan::PAGE_UP;
        case KEY_NPAGE:
        case KEY_C3:
            return scan::PAGE_DOWN;
        case KEY_IC:
            return scan::INSERT;
        case KEY_DC:
            return scan::DELETE;
        case KEY_F(11):
            return scan::F11;
        case KEY_F(12):
            return scan::F12;
        default:
            break;
    }
    // Relies on scan::F1 to scan::F10 being consecutive: KEY_F(3) gives scan::F1 + 2. F11 and F12
    // lie outside that run and have their own cases above.
    if (key >= KEY_F(1) && key <= KEY_F(10)) {
        return static_cast<std::uint8_t>(scan::F1 + (key - KEY_F(1)));
    }
    return 0;
}

}  // namespace

// Backspace and Enter are single bytes on a PC, so they are handled before the scan code lookup,
// which would return 0 and lose them.
void host_keys_push_function(wint_t key) {
    switch (key) {
        case KEY_BACKSPACE:
            keyboard_push(PC_BACKSPACE);
            return;
        case KEY_ENTER:
            keyboard_push(PC_ENTER);
            return;
        default:
            break;
    }
    const std::uint8_t code = extended_scan_code(key);
    if (code != 0) keyboard_push_extended(code);
}

void host_keys_push_character(wint_t ch) {
    // NUL would read as the prefix of an extended key.
    if (ch == 0) return;
    // Many terminals send DEL for the Backspace key. Lower codes, control characters included,
    // pass unchanged; higher ones go through code page 437 (é, U+00E9, becomes 0x82), and those
    // without a place there are dropped.
    if (ch == ASCII_DELETE) {
        keyboard_push(PC_BACKSPACE);
    } else if (ch < ASCII_DELETE) {
        keyboard_push(static_cast<std::uint8_t>(ch));
    } else if (const auto code = cp437_from_unicode(static_cast<char32_t>(ch))) {
        keyboard_push(*code);
    }
}

bool host_keys_read(TerminalKey& key) {
    const int kind = wget_wch(stdscr, &key.value);
    if (kind == ERR) return false;
    // The number alone is ambiguous: 259 is both KEY_UP and the character ă.
    key.function = kind == KEY_CODE_YES;
    return true;
}

bool host_keys_leave_notice(const TerminalKey& key) {
    constexpr wint_t CTRL_C = 3;
    return !key.function && (key.value == CTRL_C || key.value == PC_ESCAPE || key.value == L'q' ||
                             key.value == L'Q');
}

bool host_keys_ascii_letter(const TerminalKey& key) {
    return !key.function &&
           ((key.value >= L'a' && key.value <= L'z') || (key.value >= L'A' && key.value <= L'Z'));
}
