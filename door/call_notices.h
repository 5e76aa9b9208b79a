#pragma once
// What the door tells the caller while it waits for a key: the time left (3, 2 and 1 minute
// before the time limit) and the inactivity warning a minute before the inactivity time-out,
// which then ends the call. A notice is one short line on the bottom row of the text area; the
// cells it covered are drawn again before the next key goes on: their characters from the local
// screen, in the colours the caller has there.

#include <cstdint>

// Start-up: the caller active now, nothing warned yet.
void call_notices_reset();
// A key from the caller (not the sysop's): the inactivity count starts again.
void call_notices_caller_key();
// Called by the key wait at its start and about once a second: shows what is due, or ends the
// call after the inactivity time-out.
void call_notices_check();
// Milliseconds of the program's clock until the inactivity notice or time-out is due (a day when
// there is no inactivity limit); the time-left notices come with whole minutes of the call.
std::int64_t call_notices_next_ms();
// Before a key is handed on: puts back what a notice covered.
void call_notices_take_down();
