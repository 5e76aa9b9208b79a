// The caller's bytes through door_read_key and door_read_line, as the game reads them: the
// first byte picks the mix of key and line reads, the rest is what the caller types, and the
// carrier drops once it has all been taken. Checked: a line never exceeds its length, a key is
// never 0, and no sysop hot key ever runs on the caller's bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "door/door_info.h"
#include "door/sysop_keys.h"
#include "door/terminal.h"
#include "platform/clock.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/process.h"
#include "tests/support/fake_port.h"

// The recording caller stands in for the port layer; being part of this program, it is linked
// instead of the real port layer's definitions.
#include "tests/support/fake_port.cpp"

namespace {

[[noreturn]] void hot_key_ran() {
    std::abort();
}

void start_call() {
    process_reset();
    process_set_test_mode(true);
    clock_set_manual(2026, 3, 7, 12, 0, 0);
    screen_reset();
    keyboard_clear();
    fake_port_reset();
    door_info_reset();
    terminal_reset();
    door_info.local_mode = false;
    door_info.ansi = true;
    door_info.graphics = 3;
    door_info.time_left = 60;
    for (Hotkey& hotkey : HOTKEYS)
        hotkey.action = hot_key_ran;
    // Once the caller has typed everything, the line goes quiet and then the carrier drops; a key
    // source that would poll on regardless ends the call as the watchdog does.
    fake_port.on_poll = [] {
        if (!fake_port.incoming.empty()) return;
        if (!fake_port.carrier) throw ProgramEnded{0};
        fake_port.carrier = false;
    };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    start_call();
    const std::uint8_t mix = data[0];
    fake_port.incoming.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        for (unsigned read = 0; read <= size; ++read) {
            if ((mix >> (read % 8)) & 1) {
                const std::string line = door_read_line();
                if (line.size() > DOOR_STRING_LENGTH) std::abort();
            } else if (door_read_key() == 0) {
                std::abort();
            }
        }
    } catch (const ProgramEnded& ended) {
        if (ended.code != 0 && ended.code != TEST_WAIT_EXHAUSTED) std::abort();
    }
    return 0;
}
