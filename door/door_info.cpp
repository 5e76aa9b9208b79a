/*
 * Holds the run's shared record; resetting assigns a fresh DoorInfo, restoring its member
 * defaults.
 */
#include "door/door_info.h"

#include "platform/pc_text.h"

DoorInfo door_info;

void door_info_reset() {
    door_info = DoorInfo{};
}

std::string door_field(std::string_view value, std::size_t width) {
    return pc_cut(value, width);
}
