#include "door/sysop_keys.h"

#include <string_view>

#include "door/status_line.h"
#include "door/sysop_tools.h"
#include "door/system_info.h"
#include "platform/console/keyboard.h"

namespace {
constexpr std::int16_t ARROW_MINUTES = 2;

constexpr std::array<char, 51> alt_scan_letters() {
    std::array<char, 51> letters{};
    constexpr std::string_view top = "QWERTYUIOP";    // scan codes 16..25
    constexpr std::string_view middle = "ASDFGHJKL";  // 30..38
    constexpr std::string_view bottom = "ZXCVBNM";    // 44..50
    for (std::size_t i = 0; i < top.size(); ++i)
        letters[16 + i] = top[i];
    for (std::size_t i = 0; i < middle.size(); ++i)
        letters[30 + i] = middle[i];
    for (std::size_t i = 0; i < bottom.size(); ++i)
        letters[44 + i] = bottom[i];
    return letters;
}

// The 16-bit minutes wrap as the design's integers do, never as signed overflow.
void adjust_time(std::int16_t minutes) {
    status_line.time_adjust = static_cast<std::int16_t>(
        static_cast<std::uint16_t>(status_line.time_adjust) + static_cast<std::uint16_t>(minutes));
}
}  // namespace

std::array<Hotkey, 26> HOTKEYS;
const std::array<char, 51> ALT_SCAN_LETTERS = alt_scan_letters();

void hotkeys_reset() {
    HOTKEYS = {};
    auto fill = [](char letter, HotkeyAction action, const char* name) {
        HOTKEYS[static_cast<std::size_t>(letter - 'A')] = Hotkey{action, name};
    };
    fill('C', door_chat, "Forced Chat");
    fill('D', door_shell, "Drop To Dos");
    fill('H', door_hotkey_help, "Help");
    fill('I', show_system_info, "System Info");
}

char sysop_extended_key(std::uint8_t scan_code) {
    // A console that may be the caller's own terminal has no sysop keys; the keyboard drops them
    // already, and this keeps it so whatever feeds the queue.
    const bool sysop = keyboard_sysop_keys();
    if (scan_code < ALT_SCAN_LETTERS.size() && ALT_SCAN_LETTERS[scan_code] != 0) {
        const Hotkey& hotkey = HOTKEYS[static_cast<std::size_t>(ALT_SCAN_LETTERS[scan_code] - 'A')];
        if (hotkey.action != nullptr) {
            if (sysop) hotkey.action();
            return 0;
        }
        return sysop ? static_cast<char>(scan_code) : 0;
    }
    if (scan_code == scan::UP || scan_code == scan::DOWN) {
        if (sysop) adjust_time(scan_code == scan::UP ? ARROW_MINUTES : -ARROW_MINUTES);
        return 0;
    }
    return static_cast<char>(scan_code);
}
