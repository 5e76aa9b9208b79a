#include "door/terminal.h"

#include <algorithm>

#include "door/ansi.h"
#include "door/door_info.h"
#include "door/key_wait.h"
#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/control_sequences.h"
#include "platform/events.h"
#include "platform/pc_text.h"
#include "serial/port.h"

TerminalState terminal;

namespace {

constexpr int MORE_AFTER_LINES = 24;
// Time for the rest of an escape sequence to arrive after its escape.
constexpr int ESCAPE_WAIT_MS = 20;

// The last key door_read_key gave was a cursor key decoded from the caller's escape sequence
// (not the control letter typed as it is): a typed line has no place for it.
bool cursor_key_read = false;

std::string without_bells(std::string_view text) {
    std::string copy(text);
    std::erase(copy, ascii::BEL);
    return copy;
}

std::string local_copy(std::string_view text) {
    return door_info.quiet ? without_bells(text) : std::string(text);
}

void more_pause() {
    door_write("<More>");
    door_read_key();
    door_write(std::string(6, ascii::BS));
    // The caller's next output overwrites the prompt; the local screen erases it now.
    screen_write("      ");
    screen_write(std::string(6, ascii::BS));
}

// Whether a key is there by `deadline` (the program's clock), waiting no longer than until one
// comes. The rest of an escape sequence is all that is ever waited for: any other key is the same
// key at once, so it costs the caller no pause.
bool key_comes_by(std::int64_t deadline) {
    for (;;) {
        if (door_key_waiting()) return true;
        const std::int64_t left = deadline - clock_now_ms();
        if (left <= 0) return false;
        // A clock whose milliseconds take no real time (a test's hand-driven clock) is moved on
        // by the pause; any other sleeps until a byte or a key can have come.
        if (clock_real_ms(left) <= 0) {
            clock_pause(left);
        } else {
            event_wait(left);
        }
    }
}

// Keys a typed line takes as they are; every other code shows as ".".
char line_filter(char key) {
    const std::uint8_t code = pc_code(key);
    if (key == ascii::TAB || key == ascii::BS || key == ascii::CR || (code >= 32 && code <= 126))
        return key;
    return '.';
}

std::string take_stacked_part() {
    const std::size_t split = terminal.stacked_input.find(';');
    std::string part = terminal.stacked_input.substr(0, split);
    terminal.stacked_input =
        split == std::string::npos ? std::string() : terminal.stacked_input.substr(split + 1);
    return part;
}

}  // namespace

std::string ansi_fore_sequence(int colour) {
    return csi({(colour & 0x08) != 0 ? sgr::BOLD : sgr::RESET, sgr::FOREGROUND + ansi_hue(colour)},
               'm');
}

std::string ansi_back_sequence(int colour) {
    return csi({sgr::BACKGROUND + ansi_hue(colour)}, 'm');
}

std::string ansi_goto_sequence(int column, int row) {
    return csi({row, column}, 'f');  // HVP, as the door's screens always sent it
}

void terminal_reset() {
    terminal = TerminalState{};
}

void local_write(std::string_view text) {
    // The notices give the caller back the row they covered from the local screen, so it is kept
    // while they may come.
    if (terminal.console_unseen && !door_info.time_warnings && door_info.idle_minutes == 0) {
        // Only a sequence can make music; plain text costs nothing here.
        if (terminal.local_ansi &&
            (ansi_state.in_sequence || text.find(ascii::ESC) != std::string_view::npos))
            ansi_follow(text);
        return;
    }
    // Of a screen nobody sees, the notices read back only their own row (the window's last),
    // and no row above it ever moves down into it.
    if (terminal.console_unseen) screen_draw_from_row(terminal.screen_rows - 1);
    if (terminal.local_ansi) {
        ansi_write(text);
    } else {
        screen_write(text);
    }
    screen_draw_from_row(1);
}

void local_set_fore(int colour) {
    terminal.local_fore = static_cast<std::int16_t>(colour);
    // A monochrome local screen still records the colour for the cells the caller sees in it.
    if (door_info.local_color) {
        screen_text_color(colour);
    } else {
        screen_ask_color(colour);
    }
}

void local_set_back(int colour) {
    terminal.local_back = static_cast<std::int16_t>(colour);
    if (door_info.local_color) {
        screen_text_background(colour);
    } else {
        screen_ask_background(colour);
    }
}

namespace {

const std::uint8_t* bytes_of(std::string_view text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

void local_write_shown(std::string_view text) {
    if (door_info.quiet && text.find(ascii::BEL) != std::string_view::npos) {
        local_write(without_bells(text));
    } else {
        local_write(text);  // no copy: a screen file comes here in runs
    }
}

}  // namespace

void door_send(std::string_view text) {
    if (door_info.local_mode) return;
    port_send_run(bytes_of(text), text.size());
}

void door_write(std::string_view text) {
    door_send(text);
    local_write_shown(text);
}

std::size_t door_write_some(std::string_view text) {
    const std::size_t taken =
        door_info.local_mode ? text.size() : port_send_some(bytes_of(text), text.size());
    if (taken > 0) local_write_shown(text.substr(0, taken));
    return taken;
}

void door_writeln(std::string_view text) {
    std::string line(text);
    line += "\r\n";
    door_send(line);
    local_write(local_copy(line));
    if (++terminal.line_count >= MORE_AFTER_LINES) {
        terminal.line_count = 1;
        if (terminal.more_enabled) more_pause();
    }
}

void door_fore(int colour) {
    if (!door_info.ansi) return;
    colour &= 0x0F;
    local_set_fore(colour);
    terminal.fore = static_cast<std::uint8_t>(colour);
    if (door_info.local_mode) return;
    door_send(ansi_fore_sequence(colour));
}

void door_back(int colour) {
    if (!door_info.ansi) return;
    if (colour >= 8) colour -= 8;
    colour &= 0x07;
    local_set_back(colour);
    terminal.back = static_cast<std::uint8_t>(colour);
    door_send(ansi_back_sequence(colour));
}

void door_goto(int column, int row) {
    screen_goto(column, row);
    door_send(ansi_goto_sequence(column, row));
}

void door_clear_screen() {
    door_send(std::string(1, ascii::FF));
    screen_clear_window();
    terminal.line_count = 1;
}

bool door_key_waiting() {
    return (!door_info.local_mode && port_char_waiting()) || keyboard_key_pressed();
}

char door_read_key() {
    terminal.line_count = 1;
    cursor_key_read = false;
    for (;;) {
        if (terminal.held_key != 0) {
            const char held = terminal.held_key;
            terminal.held_key = 0;
            return held;
        }
        const char key = door_wait_key();
        if (key == ascii::SO || key == ascii::CTRL_A) continue;  // never reach the program
        if (key != ascii::ESC) return key;
        const std::int64_t rest_due = clock_now_ms() + ESCAPE_WAIT_MS;
        if (!key_comes_by(rest_due)) return key;
        const char second = door_wait_key();
        if (second != '[') {
            terminal.held_key = second;
            return ascii::ESC;
        }
        char final_key = door_wait_key();
        if (final_key >= '1' && final_key <= '9' && key_comes_by(rest_due))
            final_key = door_wait_key();
        cursor_key_read = true;
        switch (final_key) {
            case 'A':
                return CURSOR_UP_KEY;
            case 'B':
                return CURSOR_DOWN_KEY;
            case 'C':
                return CURSOR_RIGHT_KEY;
            case 'D':
                return CURSOR_LEFT_KEY;
            default:
                cursor_key_read = false;
                break;  // any other sequence produces no key
        }
    }
}

std::string door_read_line() {
    terminal.line_count = 1;
    std::string line;
    if (!terminal.stacked_input.empty()) {
        line = take_stacked_part();
        door_write(line);
    } else {
        for (;;) {
            const char key = line_filter(door_read_key());
            if (cursor_key_read) continue;  // a caller's arrow key never lands as "."
            if (key == ascii::CR) break;
            if (key == ascii::BS) {
                if (!line.empty()) {
                    line.pop_back();
                    door_write("\x08 \x08");
                }
                continue;
            }
            if (line.size() >= DOOR_STRING_LENGTH) continue;
            line += key;
            door_write(std::string(1, key));
        }
        if (line.find(';') != std::string::npos) {
            terminal.stacked_input = line;
            line = take_stacked_part();
        }
    }
    door_writeln("");
    return line;
}
