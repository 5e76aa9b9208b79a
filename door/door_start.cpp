#include "door/door_start.h"

#include "door/ansi.h"
#include "door/control_file.h"
#include "door/door_info.h"
#include "door/door_log.h"
#include "door/door_out.h"
#include "door/drop_files.h"
#include "door/exit_codes.h"
#include "door/key_wait.h"
#include "door/session_end.h"
#include "door/status_line.h"
#include "door/sysop_tools.h"
#include "door/system_info.h"
#include "door/terminal.h"
#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/console/console.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/pc_colours.h"
#include "platform/pc_text.h"
#include "platform/process.h"
#include "serial/port.h"

namespace {

constexpr std::uint8_t NORMAL_ROWS = 25;
constexpr std::int64_t FOSSIL_WARNING_PAUSE_MS = 1000;

ScreenMode saved_mode = ScreenMode::Color80x25;
ExitProc previous_exit = nullptr;
bool port_opened = false;

// Whether the remote caller's line is the terminal on standard input/output, where the console
// must never paint or take keys.
bool caller_on_stdio_terminal() {
    return port_on_stdio_terminal(door_info.com_port);
}

bool is_logon_kind(BbsKind kind) {
    return kind == BbsKind::Maint || kind == BbsKind::Local || kind == BbsKind::Sysop;
}

// The console comes onto a terminal only once start-up knows the caller is not on it.
void open_console_for_sysop() {
    console_open(false);
    keyboard_set_sysop_keys(true);
}

// A drop file marked local may come from BBS software that put a remote caller on standard
// input/output: the console shows there, but the hot keys belong to a declared sysop only.
void open_console_for_local_drop_file() {
    console_open(false);
    keyboard_set_sysop_keys(console_sysop_declared());
}

void open_console_beside_remote_caller() {
    if (console_open(caller_on_stdio_terminal())) keyboard_set_sysop_keys(true);
}

void clear_local_text_area() {
    screen_window(1, 1, SCREEN_COLUMNS, terminal.screen_rows);
    screen_clear_window();
    screen_window(1, 1, SCREEN_COLUMNS, terminal.screen_rows - 1);
}

bool help_requested() {
    const std::string first = param_str(1);
    return first == "?" || first == "/?";
}

// The "?" help at start-up: on the local screen only, then the end of the run.
[[noreturn]] void show_start_help() {
    open_console_for_sysop();
    // The port is not open: the help's lines for the caller stay on the local screen.
    door_info.local_mode = true;
    // Nobody can press the help's key on a console without a terminal.
    if (!console_attached()) keyboard_push(ascii::CR);
    door_hotkey_help();
    end_program(0);
}

void open_caller_port() {
    if (door_info.use_fossil) {
        port_use_fossil();
    } else {
        port_use_internal();
    }
    port_open(door_info.com_port);
    port_set_baud(door_info.baud_rate);
    port_opened = true;
    open_console_beside_remote_caller();
    if (door_info.use_fossil && !port_ready()) {
        screen_writeln("");
        screen_writeln("Fossil was not initialized properly! You should change to INTERNAL");
        screen_writeln("communications routines.");
        clock_pause(FOSSIL_WARNING_PAUSE_MS);
    }
    // Without a line the door cannot serve the caller at all: the BBS learns it from the exit
    // code, the sysop why from standard error and the log.
    const std::string failure =
        port_ready() ? std::string() : port_line_failure(door_info.com_port);
    if (!failure.empty())
        startup_failure(EXIT_NO_LINE, "cannot open the caller's line: " + failure);
}

}  // namespace

void door_program_start() {
    port_reset_defaults();
    // The screen save buffer of the help box and the shell is static (save_screen).
    // Before anything takes the terminal, so that a malformed line setting can be seen.
    port_read_line_settings();
    ansi_reset();  // also writes the interpreter's banner
}

void door_start(std::string_view control_file_name) {
    saved_mode = screen.mode;
    terminal.local_ansi = false;
    terminal.local_unseen = false;
    terminal.screen_rows = NORMAL_ROWS;
    clear_local_text_area();
    door_info.node = 1;
    terminal.held_key = 0;
    terminal.stacked_input.clear();
    port_opened = false;
    const ExitProc found = set_exit_proc(door_stop);
    // A second start in one process (tests) must not chain door_stop to itself.
    if (found != door_stop) previous_exit = found;
    watchdog_reset();
    session_end_reset();

    read_control_file(control_file_name);

    terminal.screen_rows = NORMAL_ROWS;
    if (door_info.use_43_lines) {
        screen_set_mode(ScreenMode::Font8x8);
        terminal.screen_rows = static_cast<std::uint8_t>(screen.rows);
    }
    clear_local_text_area();
    local_set_fore(pc_colour::LIGHT_GREY);
    local_set_back(pc_colour::BLACK);
    terminal.default_fore = pc_colour::LIGHT_GREY;
    terminal.default_back = pc_colour::BLACK;

    if (help_requested()) show_start_help();

    const ClockTime now = clock_time();
    door_info.start_hour = now.hour;
    door_info.start_minute = now.minute;
    door_info.start_second = now.second;

    if (is_logon_kind(door_info.bbs_kind)) open_console_for_sysop();
    load_caller_info();
    if (door_info.local_mode && !is_logon_kind(door_info.bbs_kind)) {
        open_console_for_local_drop_file();
    }
    // A remote call's console opens with the port, after the listing: nobody watches its pause.
    if (console_attached()) {
        show_system_info();
    } else {
        write_system_info();
    }
    if (!door_info.local_mode) open_caller_port();
    // The console opens during start-up or never.
    terminal.local_unseen = !console_attached();

    terminal.fore = static_cast<std::uint8_t>(terminal.default_fore);
    terminal.back = static_cast<std::uint8_t>(terminal.default_back);
    door_fore(terminal.default_fore);
    door_back(terminal.default_back);
    terminal.more_enabled = true;
    terminal.line_count = 1;
    status_line.time_adjust = 0;

    door_writeln("");
    door_writeln("Tamble door library: drop files, FOSSIL and UART, local console.");
    door_writeln("Every caller's screen is mirrored on the sysop's console.");
    door_writeln("");

    door_info.user_first_name = door_field(pc_upper(door_info.user_first_name), USER_NAME_LENGTH);
    door_info.user_last_name = door_field(pc_upper(door_info.user_last_name), USER_NAME_LENGTH);
    if (door_info.node == 0) door_info.node = 1;
    door_out_open();
    log_session_start();
}

void door_stop() {
    log_session_end(exit_code());
    if (port_opened) {
        port_opened = false;
        port_flush_output();
        screen_writeln("De-initializing fossil.");
        port_close();
    }
    screen_set_mode(saved_mode);
    screen_set_cursor(CursorShape::Underline);
    set_exit_proc(previous_exit);
}
