#include "door/status_line.h"

#include <algorithm>

#include "door/door_info.h"
#include "door/session_end.h"
#include "door/terminal.h"
#include "platform/clock.h"
#include "platform/console/screen.h"
#include "platform/process.h"

namespace {
constexpr int NAME_COLUMN = 1;
constexpr int TITLE_CENTRE = 40;
constexpr int TIME_COLUMN = 70;
// The time never reaches the last column: a character there would scroll the whole screen.
constexpr std::size_t TIME_WIDTH = SCREEN_COLUMNS - TIME_COLUMN;

std::int16_t low16(std::int32_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

Elapsed elapsed_now() {
    const ClockTime now = clock_time();
    return door_elapsed(door_info.start_hour, door_info.start_minute, door_info.start_second,
                        now.hour, now.minute, now.second);
}

// The seconds are left out, so a minute is charged only once it has fully passed.
std::int32_t elapsed_minutes(const Elapsed& elapsed) {
    return elapsed.hours * 60 + elapsed.minutes;
}

void draw_fixed_parts(int row) {
    screen_goto(NAME_COLUMN, row);
    screen_clear_eol();
    screen_write(door_info.user_first_name + " " + door_info.user_last_name);
    const std::string title = terminal.door_name + " - Node " + std::to_string(door_info.node);
    const int title_length = static_cast<int>(title.size());
    // A title of 20 characters starts in column 30. One too long for centring starts in column 1
    // and is cut one short of the screen width.
    screen_goto(std::max(1, TITLE_CENTRE - title_length / 2), row);
    screen_write(title.substr(0, static_cast<std::size_t>(SCREEN_COLUMNS - 1)));
}
}  // namespace

StatusLineState status_line;

void status_line_reset() {
    status_line = StatusLineState{};
}

// From 23:50:00 to 0:10:30 the end hour becomes 24 and d is 1230, which gives 20 minutes 30
// seconds. A clock put back within the same hour makes d negative, which adds no hours or minutes.
Elapsed door_elapsed(int h0, int m0, int s0, int h1, int m1, int s1) {
    if (h1 < h0) h1 += 24;  // the call has passed midnight
    std::int32_t d = (h1 * 3600 + m1 * 60 + s1) - (h0 * 3600 + m0 * 60 + s0);
    Elapsed elapsed;
    if (d >= 3600) elapsed.hours = d / 3600;
    d %= 3600;  // truncating, so a negative d stays as it is
    if (d >= 60) elapsed.minutes = d / 60;
    elapsed.seconds = d - 60 * (d / 60);
    return elapsed;
}

std::int16_t door_minutes_left() {
    // With 30 minutes granted, 2 added and 12:40 elapsed this gives 20.
    return low16(door_info.time_left + status_line.time_adjust - elapsed_minutes(elapsed_now()));
}

std::int64_t door_ms_to_next_minute() {
    const ClockTime now = clock_time();
    const Elapsed elapsed = door_elapsed(door_info.start_hour, door_info.start_minute,
                                         door_info.start_second, now.hour, now.minute, now.second);
    // At 40 elapsed seconds and 50 hundredths, 20000 - 500 = 19500 ms remain.
    const std::int64_t ms = (60 - elapsed.seconds) * 1000 - now.hundredths * 10;
    // Negative elapsed seconds would give more than a minute, so the upper bound is needed as
    // well.
    return std::clamp<std::int64_t>(ms, 1, 60000);
}

std::string status_time_text(std::int16_t time_left, std::int16_t adjust, const Elapsed& elapsed) {
    // The design counts the seconds from 60 down to 1 beside one minute less ("19:60"); a clock
    // reads 20:00 there, and 19:05 rather than 19:5.
    std::int32_t minutes = time_left + adjust - 1 - elapsed_minutes(elapsed);
    std::int32_t seconds = 60 - elapsed.seconds;
    if (seconds >= 60) {
        minutes += seconds / 60;
        seconds %= 60;
    }
    // Appended piece by piece: a literal put before a temporary string is an insert at its
    // front, whose length GCC could not bound once inlined (-Wstringop-overflow).
    std::string text = std::to_string(low16(minutes));
    text += ':';
    if (seconds < 10) text += '0';
    text += std::to_string(seconds);
    text += "   ";
    return text;
}

void door_update_status() {
    const int column = screen_where_x();
    const int row = screen_where_y();
    screen_set_cursor(CursorShape::Hidden);
    const int bottom = terminal.screen_rows;
    // The game's window stops above the bottom row, so it has to be opened before the status line
    // can be reached.
    screen_window(1, 1, SCREEN_COLUMNS, bottom);
    const std::int16_t fore = terminal.local_fore;
    const std::int16_t back = terminal.local_back;
    local_set_fore(door_info.status_fore);
    local_set_back(door_info.status_back);

    // The name and title are drawn once after a reset; later calls rewrite just the time.
    if (!status_line.drawn) {
        draw_fixed_parts(bottom);
        status_line.drawn = true;
    }
    const Elapsed elapsed = elapsed_now();
    screen_goto(TIME_COLUMN, bottom);
    screen_write(status_time_text(door_info.time_left, status_line.time_adjust, elapsed)
                     .substr(0, TIME_WIDTH));

    // Back to the game's colours, text area and cursor before anything else is written, so that
    // the time-limit message lands where the game's text does, not on the status row.
    local_set_fore(fore);
    local_set_back(back);
    // Leaving out the bottom row keeps the game's scrolling from carrying the status line away.
    screen_window(1, 1, SCREEN_COLUMNS, bottom - 1);
    screen_goto(column, row);
    screen_set_cursor(CursorShape::Underline);

    door_check_time_limit();
}

void door_check_time_limit() {
    // With 20 minutes allowed, 19:59 elapsed still leaves 1, and 20:00 ends the call.
    if (door_minutes_left() >= 1) return;
    door_writeln("(*** Time limit exceeded ***)");
    door_writeln("");
    // Must come before end_program, or the log would not know the reason.
    set_session_end(SessionEnd::time_limit);
    end_program(0);
}
