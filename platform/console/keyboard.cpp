/*
 * Holds pending key codes in one first-in, first-out queue. The push functions add at its end;
 * keyboard_read_key takes from its front, asking the registered key source whenever the queue is
 * empty and sleeping in event_wait until a code turns up. The state is plain globals without a
 * lock.
 */
#include "platform/console/keyboard.h"

#include <deque>

#include "platform/events.h"

namespace {

std::deque<std::uint8_t> queue;
bool sysop_keys = true;
void (*key_source)() = nullptr;
bool awaited = false;

// The PC keyboard's ALT-letter scan codes, by letter.
constexpr std::uint8_t ALT_SCANS[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

bool is_sysop_only(std::uint8_t scan_code) {
    // ALT-letters and the arrows that change the caller's time.
    return (scan_code >= 16 && scan_code <= 50) || scan_code == scan::UP || scan_code == scan::DOWN;
}

}  // namespace

std::uint8_t alt_scan_code(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
    // With the case folded first, 'c' becomes 'C', index 2, and gives 46.
    if (letter < 'A' || letter > 'Z') return 0;
    return ALT_SCANS[letter - 'A'];
}

void keyboard_set_key_source(void (*poll)()) {
    key_source = poll;
}

bool keyboard_key_pressed() {
    if (queue.empty() && key_source != nullptr) key_source();
    return !queue.empty();
}

std::uint8_t keyboard_read_key() {
    awaited = true;
    while (!keyboard_key_pressed()) {
        // A headless console never gets a key: the wait then only ends through a signal.
        event_wait(-1);
    }
    awaited = false;
    const std::uint8_t code = queue.front();
    queue.pop_front();
    return code;
}

bool keyboard_awaited() {
    return awaited;
}

void keyboard_set_sysop_keys(bool allowed) {
    sysop_keys = allowed;
}
bool keyboard_sysop_keys() {
    return sysop_keys;
}

void keyboard_push(std::uint8_t code) {
    queue.push_back(code);
}

void keyboard_push_extended(std::uint8_t scan_code) {
    if (!sysop_keys && is_sysop_only(scan_code)) return;
    // Both codes go in or neither does: keyboard_read_key hands them out in two calls, and a 0
    // without its scan code would make the next plain key read as one.
    queue.push_back(0);
    queue.push_back(scan_code);
}

void keyboard_push_text(std::string_view text) {
    for (char c : text)
        queue.push_back(static_cast<std::uint8_t>(c));
}

void keyboard_clear() {
    queue.clear();
    awaited = false;
}
