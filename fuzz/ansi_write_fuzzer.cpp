// Screen-file bytes through the local interpreter, fed in pieces whose sizes come from the
// input, so that sequences are split at every kind of boundary.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "door/ansi.h"
#include "platform/clock.h"
#include "platform/console/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    clock_set_manual(2026, 3, 7, 12, 0, 0);
    screen_reset();
    ansi_state_reset();
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 16;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (std::size_t at = 0; at < text.size(); at += piece)
        ansi_write(text.substr(at, piece));
    return 0;
}
