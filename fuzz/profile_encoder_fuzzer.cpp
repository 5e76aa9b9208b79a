// Any bytes the programs may write, through every terminal profile: no crash, cp437 unchanged,
// no byte grown beyond the largest expansion, and the same output however the bytes are split.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/terminal_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t split = size ? data[0] % (size + 1) : 0;
    for (TerminalProfile profile : {TerminalProfile::cp437, TerminalProfile::vt,
                                    TerminalProfile::utf8, TerminalProfile::ascii}) {
        ProfileEncoder whole(profile), parts(profile);
        std::string at_once, in_two;
        whole.encode(data, size, at_once);
        parts.encode(data, split, in_two);
        parts.encode(data + split, size - split, in_two);
        if (at_once != in_two || at_once.size() > size * ProfileEncoder::MAX_EXPANSION)
            std::abort();
        if (profile == TerminalProfile::cp437 &&
            at_once != std::string(reinterpret_cast<const char*>(data), size))
            std::abort();
    }
    return 0;
}
