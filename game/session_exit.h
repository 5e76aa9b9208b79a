#pragma once
// The session's end: the exit sequence with its saves, and the silent record of a session that
// ends any other way (a hang-up, the time limit, the sysop's keys, a signal), once, on the way out.

// From the start of play on, the exit chain records what end_session would have saved.
void session_record_from_now_on();
[[noreturn]] void end_session();
// What end_session would have saved, for a session that ends without it (the exit chain calls
// it for every such end): the bankroll into the top ten and the plays into the player file,
// silently, once; nothing when end_session has saved them or the session never started.
void record_unfinished_session();
