// Music strings through the player; the manual clock lets every note pass at once.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "door/ansi.h"
#include "platform/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    clock_set_manual(2026, 3, 7, 12, 0, 0);
    ansi_state_reset();
    ansi_play(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
