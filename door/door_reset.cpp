/*
 * Puts the door's shared state back by calling the reset of one module after another, clears the
 * hook for other keywords and closes the watched console last.
 */
#include "door/door_reset.h"

#include "door/ansi.h"
#include "door/call_notices.h"
#include "door/control_file.h"
#include "door/door_info.h"
#include "door/key_wait.h"
#include "door/session_end.h"
#include "door/terminal.h"
#include "platform/console/console_watch.h"

void door_reset_all() {
    door_info_reset();
    terminal_reset();
    ansi_state_reset();
    // The status line's record and the sysop's hot keys.
    watchdog_reset();
    call_notices_reset();
    other_keyword_hook = nullptr;
    session_end_reset();
    console_watch_close();
}
