#include "door/door_start.h"

#include "door/ansi.h"
#include "door/door_info.h"
#include "door/door_out.h"
#include "door/terminal.h"
#include "door/watchdog.h"
#include "platform/clock.h"
#include "platform/console/console.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/pc_text.h"
#include "platform/process.h"
#include "serial/port.h"

// A start-up reduced to a local run until the control file, the drop files and the whole
// start-up land: the control file's defaults, the Local logon, the terminal made ready.

namespace {

ExitProc previous_exit = nullptr;

void set_control_defaults() {
    door_info.max_time = 999;
    door_info.local_color = true;
    door_info.sysop_first_name = "JORVA";
    door_info.sysop_last_name = "MELKE";
    door_info.bbs_name = "The Not-Yet-Named bbs";
    door_info.bbs_kind = BbsKind::Local;
    door_info.com_port = 1;
    door_info.status_back = 7;
    door_info.status_line = true;
    door_info.use_fossil = true;
    door_info.sb_irq = 7;
    door_info.sb_address = 544;
}

void local_logon() {
    door_info.local_mode = true;
    console_open(false);
    keyboard_set_sysop_keys(true);
    const std::string bar(31, pc_char(196));
    screen_writeln("");
    screen_writeln(pc_char(218) + bar + pc_char(191));
    screen_writeln(pc_char(179) + std::string("          Local Logon          ") + pc_char(179));
    screen_writeln(pc_char(192) + bar + pc_char(217));
    screen_writeln("");
    screen_writeln("Please enter your name below (or leave blank for " +
                   door_info.sysop_first_name + " " + door_info.sysop_last_name + "):");
    screen_write(">");
    const std::string line = console_read_line();
    if (line.empty()) {
        door_info.user_first_name = pc_upper(door_info.sysop_first_name);
        door_info.user_last_name = pc_upper(door_info.sysop_last_name);
    } else {
        const std::size_t blank = line.find(' ');
        door_info.user_first_name = pc_upper(line.substr(0, blank));
        door_info.user_last_name.clear();
        if (blank != std::string::npos)
            for (char c : line.substr(blank + 1))
                if (c != ' ') door_info.user_last_name += pc_upcase(c);
        if (door_info.user_last_name.empty()) {
            screen_writeln("Please enter your last name:");
            screen_write(">");
            door_info.user_last_name = pc_upper(console_read_line());
        }
    }
    door_info.graphics = 3;
    door_info.time_left = 120;
    door_info.access_level = 255;
}

}  // namespace

void door_program_start() {
    port_reset_defaults();
    ansi_reset();
}

void door_start(std::string_view) {
    terminal.local_ansi = false;
    terminal.screen_rows = 25;
    screen_window(1, 1, SCREEN_COLUMNS, 25);
    screen_clear_window();
    screen_window(1, 1, SCREEN_COLUMNS, terminal.screen_rows - 1);
    door_info.node = 1;
    terminal.held_key = 0;
    terminal.stacked_input.clear();
    previous_exit = set_exit_proc(door_stop);
    watchdog_reset();
    set_control_defaults();
    local_set_fore(7);
    local_set_back(0);
    terminal.default_fore = 7;
    terminal.default_back = 0;
    const ClockTime now = clock_time();
    door_info.start_hour = now.hour;
    door_info.start_minute = now.minute;
    door_info.start_second = now.second;
    door_info.baud_rate = 0;
    local_logon();
    door_info.ansi = door_info.graphics >= 3;
    if (door_info.time_left > static_cast<int>(door_info.max_time))
        door_info.time_left = static_cast<std::int16_t>(door_info.max_time);
    terminal.fore = static_cast<std::uint8_t>(terminal.default_fore);
    terminal.back = static_cast<std::uint8_t>(terminal.default_back);
    door_fore(terminal.fore);
    door_back(terminal.back);
    terminal.more_enabled = true;
    terminal.line_count = 1;
    time_adjust = 0;
    door_writeln("");
    door_writeln("Tamble door library, built for Linux from the PC original.");
    door_writeln("Every caller's screen is mirrored on the sysop's console.");
    door_writeln("");
    door_info.user_first_name = pc_cut(pc_upper(door_info.user_first_name), USER_NAME_LENGTH);
    door_info.user_last_name = pc_cut(pc_upper(door_info.user_last_name), USER_NAME_LENGTH);
    if (door_info.node == 0) door_info.node = 1;
    door_out_open();
}

void door_stop() {
    screen_set_mode(ScreenMode::Color80x25);
    screen_set_cursor(CursorShape::Underline);
    set_exit_proc(previous_exit);
}
