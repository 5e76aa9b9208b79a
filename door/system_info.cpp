/*
 * Lists what door_info holds at the moment of the call as labelled rows, written with
 * screen_writeln rather than door_writeln so that they stay on the local screen.
 */
#include "door/system_info.h"

#include "door/console_box.h"
#include "door/door_info.h"
#include "door/drop_files.h"
#include "platform/clock.h"
#include "platform/console/screen.h"
#include "platform/pc_text.h"

namespace {

constexpr std::int64_t LISTING_PAUSE_MS = 250;

std::string truth(bool value) {
    return value ? "TRUE" : "FALSE";
}

}  // namespace

void write_system_info() {
    const DoorInfo& d = door_info;
    const auto kind = static_cast<std::size_t>(d.bbs_kind);
    // The bound check keeps a kind beyond the table from indexing past its end; such a kind gets a
    // blank name.
    const std::string_view kind_name = kind < BBS_KINDS.size() ? BBS_KINDS[kind].name : "";
    write_console_box(" Current System Information ");
    screen_writeln("   Baud rate: " + pc_decimal(d.baud_rate));
    screen_writeln("       Local: " + truth(d.local_mode));
    screen_writeln("    Graphics: " + pc_decimal(d.graphics));
    // The starting figure, without elapsed minutes or the arrow keys' adjustment: 30 shown ten
    // minutes into an unadjusted call means door_minutes_left gives 20.
    screen_writeln("   Time left: " + pc_decimal(d.time_left));
    screen_writeln("    Com Port: " + pc_decimal(d.com_port));
    screen_writeln("        User: " + d.user_first_name + " " + d.user_last_name);
    screen_writeln("Access level: " + pc_decimal(d.access_level));
    screen_writeln(" Node number: " + pc_decimal(d.node));
    screen_writeln("");
    screen_writeln("Software....: " + std::string(kind_name));
    screen_writeln("Drop file...: " + shown_drop_file_name());
    screen_writeln("Drop Path...: " + d.drop_path);
    screen_writeln("");
}

void show_system_info() {
    write_system_info();
    clock_pause(LISTING_PAUSE_MS);
}
