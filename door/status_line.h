#pragma once
// The status line on the bottom row: the caller's name, the door and node, and the time left,
// which ends the call when it runs out.

#include <cstdint>
#include <string>

struct StatusLineState {
    // Minutes the sysop's arrow keys added or took away.
    std::int16_t time_adjust = 0;
    // The fixed parts have been drawn.
    bool drawn = false;
};

extern StatusLineState status_line;
void status_line_reset();

// Draws the status line on the bottom row and ends the call when the time is up.
void door_update_status();
// Ends the call when the time is up, with or without the status line.
void door_check_time_limit();
std::int16_t door_minutes_left();
// Milliseconds of the program's clock until the elapsed time next passes a whole minute: the
// next moment the minutes left, and so the time limit, can change (1 to 60000).
std::int64_t door_ms_to_next_minute();
struct Elapsed {
    std::int32_t hours = 0, minutes = 0, seconds = 0;
};
Elapsed door_elapsed(int h0, int m0, int s0, int h1, int m1, int s1);
// The time part of the status line ("20:00   ", "19:59   "): minutes and seconds left, as a clock
// shows them.
std::string status_time_text(std::int16_t time_left, std::int16_t adjust, const Elapsed& elapsed);
