#include "door/key_wait.h"

#include <algorithm>

#include "door/call_notices.h"
#include "door/door_info.h"
#include "door/door_log.h"
#include "door/exit_codes.h"
#include "door/session_end.h"
#include "door/status_line.h"
#include "door/sysop_keys.h"
#include "door/terminal.h"
#include "platform/clock.h"
#include "platform/console/console.h"
#include "platform/console/console_watch.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/events.h"
#include "platform/process.h"
#include "serial/port.h"

namespace {
// The status line's clock moves once a second.
constexpr std::int64_t STATUS_REFRESH_MS = 1000;
// Wakes just after a minute has passed rather than just before it.
constexpr std::int64_t PAST_THE_MINUTE_MS = 10;

// The caller is gone: said on the local screen only, since nobody is left on the line.
[[noreturn]] void carrier_dropped() {
    screen_writeln("");
    screen_writeln("Carrier Dropped, returning to BBS.");
    set_session_end(SessionEnd::carrier_lost);
    end_program(0);
}

// A local or sysop logon is somebody at the console playing: without a terminal no key can ever
// come, and the run would wait for ever (a maintenance run the same, until its inactivity limit).
[[noreturn]] void nobody_can_answer() {
    startup_failure(EXIT_NO_LINE,
                    "nobody can answer a local logon: there is no console (TAMBLE_CONSOLE is off, "
                    "or standard input/output is not a terminal); a BBS call needs BBSTYPE and "
                    "its drop file in TAMBLE.CTL");
}

bool player_without_console() {
    const bool player_at_console =
        door_info.bbs_kind == BbsKind::Local || door_info.bbs_kind == BbsKind::Sysop;
    return player_at_console && door_info.local_mode && !console_attached() &&
           !keyboard_key_pressed();
}

bool caller_gone() {
    // A hang-up of the terminal the caller sits on is a dropped carrier too, also in a drop-file
    // run marked local, where the port is never asked.
    if (process_hangup_seen()) return true;
    return !door_info.local_mode && !port_carrier();
}

// A key from the local keyboard: a character, or 0 followed by a scan code for the sysop's
// extended keys. 0 when the key was used up.
char local_key() {
    const std::uint8_t code = keyboard_read_key();
    if (code != 0) return static_cast<char>(code);
    if (!keyboard_key_pressed()) return 0;
    return sysop_extended_key(keyboard_read_key());
}
// How long the wait may sleep before the next refresh is due. A status line that a console shows
// moves every second. With nobody to see one, the wait sleeps until the next moment something it
// watches can change: another whole minute of the call (the time limit and the time-left
// notices), or the inactivity notice and time-out.
std::int64_t refresh_interval_ms() {
    if (door_info.status_line && !terminal.console_unseen && console_has_keys())
        return STATUS_REFRESH_MS;
    return std::min(door_ms_to_next_minute(), call_notices_next_ms()) + PAST_THE_MINUTE_MS;
}
}  // namespace

void watchdog_reset() {
    status_line_reset();
    hotkeys_reset();
}

char door_wait_key() {
    terminal.last_key_remote = false;
    char key = 0;
    std::int64_t next_refresh = clock_now_ms();
    std::int64_t interval = STATUS_REFRESH_MS;
    bool watched = console_watched();
    if (player_without_console()) nobody_can_answer();
    for (;;) {
        if (caller_gone()) carrier_dropped();
        process_check_signals();
        // Whether this pass took a byte or a key, so that more may be queued behind it.
        bool took_input = false;
        if (!door_info.local_mode && port_char_waiting()) {
            key = static_cast<char>(port_receive());
            terminal.last_key_remote = true;
            took_input = true;
            call_notices_caller_key();
        }
        if (keyboard_key_pressed()) {
            // The local key wins; the caller's byte of this pass is dropped.
            key = local_key();
            terminal.last_key_remote = false;
            took_input = true;
            // In a local run the player sits at the local keyboard; otherwise it is the sysop's.
            if (door_info.local_mode) call_notices_caller_key();
        }
        // The design refreshes every thousandth pass; a sleeping loop refreshes by the clock.
        // The first pass always refreshes.
        const std::int64_t now = clock_now_ms();
        // A watcher who has just come (or gone) sees the status line at once, and at its pace.
        if (console_watched() != watched) {
            watched = !watched;
            next_refresh = now;
        }
        if (now >= next_refresh) {
            // The time limit holds with the status line hidden too: STATUS OFF hides the line,
            // it grants no time.
            if (door_info.status_line) {
                door_update_status();
            } else {
                door_check_time_limit();
            }
            if (key == 0) call_notices_check();
            interval = refresh_interval_ms();
            next_refresh = now + interval;
        }
        if (key != 0) {
            call_notices_take_down();
            return key;
        }
        // A NUL from the line or a used-up sysop key: look again at once.
        if (took_input) continue;
        // Sleep until a byte, a key, a carrier change or a signal can have happened, and no
        // longer than the next refresh.
        event_wait(std::clamp<std::int64_t>(next_refresh - clock_now_ms(), 0, interval));
    }
}
