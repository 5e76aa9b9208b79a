#pragma once
// The call watchdog: the raw key source of the door terminal. While waiting for a key it watches
// the caller's carrier and time, keeps the status line, and runs the sysop's hot keys.

// The next raw key from the caller or the local keyboard, never 0. Sets last_key_remote.
char door_wait_key();

// Start-up: no minutes added, the status line to be drawn afresh, the four hot keys filled.
void watchdog_reset();
