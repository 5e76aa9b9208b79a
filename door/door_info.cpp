#include "door/door_info.h"

#include "platform/pc_text.h"

const std::array<std::string_view, BBS_KIND_COUNT> BBS_KIND_NAMES = {
    "Maint",    "Local",   "Sysop",   "QBBS",       "PCBoard 12", "WWIV",     "n/a",
    "RBBS 16+", "Phoenix", "Wildcat", "PCBoard 14", "DOORSYS",    "Spitfire", "2am-bbs",
};

const std::array<std::string_view, BBS_KIND_COUNT> DROP_FILE_NAMES = {
    "n/a",         "n/a",      "n/a",          "DORINFOx.DEF", "PCBOARD.SYS",
    "CHAIN.TXT",   "",         "DORINFOx.DEF", "INFO.BBS",     "CALLINFO.BBS",
    "PCBOARD.SYS", "DOOR.SYS", "SFDOORS.DAT",  "JUMPER.DAT",
};

DoorInfo door_info;

void door_info_reset() {
    door_info = DoorInfo{};
}

std::string door_field(std::string_view value, std::size_t width) {
    return pc_cut(value, width);
}
