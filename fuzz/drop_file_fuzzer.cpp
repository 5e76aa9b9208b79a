// Any bytes as a drop file: the first byte picks the reader, the rest is the file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "door/door_info.h"
#include "door/drop_files.h"

namespace {

using Parser = void (*)(std::string_view);
constexpr std::array<Parser, 10> PARSERS = {
    parse_dorinfo,    parse_pcboard12,
    parse_pcboard14,  parse_chain_txt,
    parse_info_bbs,   parse_callinfo_bbs,
    parse_door_sys,   parse_sfdoors_dat,
    parse_jumper_dat, [](std::string_view contents) { parse_door32_sys(contents); },
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    door_info_reset();
    door_info.color1 = (data[0] & 0x80) != 0;
    const std::string_view contents(reinterpret_cast<const char*>(data + 1), size - 1);
    PARSERS[(data[0] & 0x7F) % PARSERS.size()](contents);
    if (door_info.user_first_name.size() > USER_NAME_LENGTH ||
        door_info.user_last_name.size() > USER_NAME_LENGTH ||
        door_info.bbs_name.size() > BBS_NAME_LENGTH ||
        door_info.sysop_first_name.size() > SYSOP_NAME_LENGTH) {
        __builtin_trap();  // a field longer than its width
    }
    return 0;
}
