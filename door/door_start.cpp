#include "door/door_start.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "door/ansi.h"
#include "door/call_notices.h"
#include "door/command_line.h"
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
#include "platform/console/console_watch.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/error_stream.h"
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

bool is_logon_kind(BbsKind kind) {
    return kind == BbsKind::Maint || kind == BbsKind::Local || kind == BbsKind::Sysop;
}

// Where the caller is, as far as start-up has learnt it, for standard error's lines: none of them
// may reach the caller's screen.
enum class CallerPlace : std::uint8_t { not_told, nowhere, on_port };
CallerPlace caller_place = CallerPlace::not_told;
constexpr std::uint16_t PORT_COUNT = 4;

std::vector<StreamIdentity> caller_streams_for_errors() {
    switch (caller_place) {
        case CallerPlace::nowhere:
            return {};
        case CallerPlace::on_port:
            // A line that could not be opened has nobody on it, whatever its setting names.
            if (!port_line_failure(door_info.com_port).empty()) return {};
            return port_caller_streams(door_info.com_port);
        case CallerPlace::not_told:
            break;
    }
    // Until the drop file says, the caller may be on any port's line.
    std::vector<StreamIdentity> streams;
    for (std::uint16_t port = 1; port <= PORT_COUNT; ++port) {
        const std::vector<StreamIdentity> more = port_caller_streams(port);
        streams.insert(streams.end(), more.begin(), more.end());
    }
    return streams;
}

void tell_where_the_caller_is(CallerPlace place) {
    caller_place = place;
    error_stream_set_caller_streams(caller_streams_for_errors);
}

// The console comes onto a terminal only once start-up knows the caller is not on it.
void open_console_for_sysop() {
    console_open();
    keyboard_set_sysop_keys(true);
}

// A drop file marked local may come from BBS software that put a remote caller on standard
// input/output: the console shows there, but the hot keys belong to a declared sysop only, and
// a terminal not known to be the sysop's is drawn as the caller's terminal reads it (the
// profile of the line, cp437 by default), without the sysop's status line.
void open_console_for_local_drop_file() {
    if (console_sysop_declared()) {
        console_open();
        keyboard_set_sysop_keys(true);
        return;
    }
    port_set_terminal_default(door_info.terminal_profile);
    const std::uint16_t line = door_info.com_port == 0 ? 1 : door_info.com_port;
    console_open_for_caller(port_terminal_profile(line));
    keyboard_set_sysop_keys(false);
}

std::string two_digits(int value) {
    return (value < 10 ? "0" : "") + pc_decimal(value);
}

WatchedCall describe_call() {
    std::string name = door_info.user_first_name + " " + door_info.user_last_name;
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return {name, door_minutes_left(),
            two_digits(door_info.start_hour) + ":" + two_digits(door_info.start_minute) + ":" +
                two_digits(door_info.start_second)};
}

// A remote call's console comes onto a terminal only where TAMBLE_CONSOLE declares one, and
// never onto the caller's own (the streams are compared by what they are, not by the setting's
// kind). Nothing else is taken for the sysop's: the sysop attaches with `tamble --watch`.
void open_console_beside_remote_caller() {
    if (console_declared()) {
        if (console_open(port_caller_streams(door_info.com_port))) keyboard_set_sysop_keys(true);
        return;
    }
    if (console_switched_off()) return;
    std::string why;
    const unsigned node = door_info.node == 0 ? 1 : door_info.node;
    if (!console_watch_offer(node, describe_call, why)) {
        log_error("tamble: node " + pc_decimal(node) + " cannot be watched: " + why);
        return;
    }
    // Only a watcher's keys come into the keyboard now.
    keyboard_set_sysop_keys(true);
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
    // Without a terminal the sysop still gets the keys, as plain text on standard output.
    if (!console_attached()) {
        write_standard_output(hotkey_help_text());
        end_program(0);
    }
    // The port is not open: the help's lines for the caller stay on the local screen.
    door_info.local_mode = true;
    // Nobody can press the help's key on a console without a terminal.
    if (!console_attached()) keyboard_push(ascii::CR);
    door_hotkey_help();
    end_program(0);
}

void open_caller_port() {
    port_set_terminal_default(door_info.terminal_profile);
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
    // Asked also when the port answered: the internal UART is there even when its line is not.
    const std::string failure = port_line_failure(door_info.com_port);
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
    terminal.console_unseen = false;
    terminal.screen_rows = NORMAL_ROWS;
    clear_local_text_area();
    door_info.node = std::max<std::uint8_t>(command_line_node(), 1);
    terminal.held_key = 0;
    terminal.stacked_input.clear();
    port_opened = false;
    const ExitProc found = set_exit_proc(door_stop);
    // A second start in one process (tests) must not chain door_stop to itself.
    if (found != door_stop) previous_exit = found;
    watchdog_reset();
    session_end_reset();
    // A local logon asked for on the command line has no caller, even when the control file
    // cannot be read.
    const std::optional<BbsKind> asked = command_line_kind();
    tell_where_the_caller_is(asked && is_logon_kind(*asked) ? CallerPlace::nowhere
                                                            : CallerPlace::not_told);

    read_control_file(control_file_name);
    if (is_logon_kind(door_info.bbs_kind)) tell_where_the_caller_is(CallerPlace::nowhere);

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
    tell_where_the_caller_is(door_info.local_mode ? CallerPlace::nowhere : CallerPlace::on_port);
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
    // The console opens during start-up or never; a watched one is drawn for whoever attaches.
    terminal.console_unseen = !console_attached() && !console_watch_offered();

    terminal.fore = static_cast<std::uint8_t>(terminal.default_fore);
    terminal.back = static_cast<std::uint8_t>(terminal.default_back);
    door_fore(terminal.default_fore);
    door_back(terminal.default_back);
    terminal.more_enabled = true;
    terminal.line_count = 1;
    status_line.time_adjust = 0;

    if (door_info.node == 0) door_info.node = 1;
    // What every caller sees first: the door and the call, not the door's workings.
    const std::int16_t minutes = door_minutes_left();
    door_writeln("");
    door_writeln(terminal.door_name + " on node " + pc_decimal(door_info.node) + ".");
    door_writeln("You have " + pc_decimal(minutes) + (minutes == 1 ? " minute" : " minutes") +
                 " for this call.");
    door_writeln("");

    door_info.user_first_name = door_field(pc_upper(door_info.user_first_name), USER_NAME_LENGTH);
    door_info.user_last_name = door_field(pc_upper(door_info.user_last_name), USER_NAME_LENGTH);
    door_out_open();
    // The caller is here from now on (a listen line has waited for them in the port's opening).
    call_notices_reset();
    log_session_start(drop_file_log_text());
    // What auto decided is the sysop's one clue when a caller's screens come out wrong.
    if (!door_info.local_mode) {
        if (const std::optional<TerminalProfile> chosen = port_detected_profile(door_info.com_port))
            log_event("terminal profile auto chose " + std::string(terminal_profile_word(*chosen)));
    }
}

void door_stop() {
    log_start_up_interrupted();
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
