#include "door/watchdog.h"

#include "door/door_info.h"
#include "door/terminal.h"
#include "platform/console/keyboard.h"
#include "platform/events.h"
#include "serial/port.h"

// A plain key source until the watchdog lands: the caller's byte or the local key, sleeping in
// between. Extended local keys arrive as their scan codes.

std::int16_t time_adjust = 0;
bool status_drawn = false;
std::array<Hotkey, 26> HOTKEYS{};
const std::array<char, 51> ALT_SCAN_LETTERS{};

char door_wait_key() {
    for (;;) {
        terminal.last_key_remote = false;
        char key = 0;
        if (!door_info.local_mode && port_char_waiting()) {
            key = static_cast<char>(port_receive());
            terminal.last_key_remote = true;
        }
        if (keyboard_key_pressed()) {
            terminal.last_key_remote = false;
            key = static_cast<char>(keyboard_read_key());
            if (key == 0 && keyboard_key_pressed()) key = static_cast<char>(keyboard_read_key());
        }
        if (key != 0) return key;
        event_wait(1000);
    }
}

void door_update_status() {}
std::int16_t door_minutes_left() {
    return door_info.time_left;
}
Elapsed door_elapsed(int, int, int, int, int, int) {
    return {};
}
void watchdog_reset() {
    time_adjust = 0;
    status_drawn = false;
}
void door_chat() {}
void door_shell() {}
void door_hotkey_help() {}
void save_screen() {}
void restore_screen() {}
