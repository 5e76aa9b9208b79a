/*
 * Builds one list of sysop keys and their meanings and gives it out in two forms, drawn under a
 * box on the local screen or returned as plain text. The pause around the drawing tells the caller
 * to stand by, saves the screen, waits for a local key and then puts colours and screen back. The
 * list is made afresh from HOTKEYS each time, so both forms show the names as they are at that
 * moment.
 */
#include <string>
#include <vector>

#include "door/call_notices.h"
#include "door/sysop_keys.h"
#include "door/sysop_tools.h"
#include "door/terminal.h"
#include "platform/console/console.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/pc_colours.h"
#include "platform/pc_text.h"

namespace {
constexpr int BOX_FORE = pc_colour::YELLOW;
constexpr int KEY_FORE = pc_colour::LIGHT_CYAN;
constexpr int TEXT_FORE = pc_colour::LIGHT_GREY;
constexpr int PROMPT_FORE = pc_colour::LIGHT_GREEN;
constexpr int PROMPT_ROW = 20;

using namespace pc_box;

void line(int fore, const std::string& text) {
    local_set_fore(fore);
    local_write(text + "\r\n");
}

void key_line(const std::string& key, const std::string& meaning) {
    local_set_fore(KEY_FORE);
    local_write(key);
    line(TEXT_FORE, meaning);
}

// Only the sysop's keyboard answers; a console without a terminal has nobody to answer, so the
// box does not wait there for ever.
void wait_local_key() {
    if (!console_has_keys() && !keyboard_key_pressed()) return;
    // An extended key arrives as 0 followed by a scan code. Both are read, or the scan code would
    // stay queued and be taken for the next key.
    if (keyboard_read_key() == 0 && keyboard_key_pressed()) keyboard_read_key();
}

struct HelpEntry {
    std::string key;
    std::string meaning;
};

// The arrows, then every hot key with a name, from A to Z.
std::vector<HelpEntry> help_entries() {
    std::vector<HelpEntry> entries = {{"UP-ARR: ", "Time limit + 2"},
                                      {"DN-ARR: ", "Time limit - 2"}};
    for (std::size_t slot = 0; slot < HOTKEYS.size(); ++slot) {
        // The slot number is the letter's distance from A, so slot 3 shows as ALT-D. Skipping an
        // unnamed slot does not shift the letters after it.
        if (HOTKEYS[slot].name.empty()) continue;
        const char letter = static_cast<char>('A' + slot);
        entries.push_back({std::string("ALT-") + letter + ":  ", HOTKEYS[slot].name});
    }
    return entries;
}

constexpr std::string_view HELP_TITLE = "Linkwright Hot-Key Help Info";
}  // namespace

void draw_hotkey_help() {
    // The title's 28 characters and a blank on each side make these 30; a title of another length
    // needs another count, or the right edge no longer lines up.
    const std::string rule(30, HORIZONTAL);
    line(BOX_FORE, std::string(1, TOP_LEFT) + rule + TOP_RIGHT);
    line(BOX_FORE, std::string(1, VERTICAL) + " " + std::string(HELP_TITLE) + " " + VERTICAL);
    line(BOX_FORE, std::string(1, BOTTOM_LEFT) + rule + BOTTOM_RIGHT);
    local_write("\r\n");
    for (const HelpEntry& entry : help_entries())
        key_line(entry.key, entry.meaning);
    screen_goto(1, PROMPT_ROW);
    local_set_fore(PROMPT_FORE);
    local_write("- Any key to continue -");
}

std::string hotkey_help_text() {
    std::string text = std::string(HELP_TITLE) + "\n\n";
    for (const HelpEntry& entry : help_entries())
        text += entry.key + entry.meaning + "\n";
    return text;
}

void door_hotkey_help() {
    door_writeln("");
    door_writeln("Sysop using system, please stand-by....");
    // There is one saved copy, so nothing may save the screen again before restore_screen below.
    save_screen();
    screen_clear_window();
    // Noted before the drawing, which sets colours of its own.
    const std::int16_t fore = terminal.local_fore;
    const std::int16_t back = terminal.local_back;
    draw_hotkey_help();
    wait_local_key();
    // The caller stood by while the sysop read the box.
    call_notices_caller_key();
    local_set_fore(fore);
    local_set_back(back);
    restore_screen();
}
