#include "door/call_notices.h"

#include <algorithm>
#include <array>
#include <string>

#include "door/door_info.h"
#include "door/session_end.h"
#include "door/status_line.h"
#include "door/terminal.h"
#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/console/screen.h"
#include "platform/pc_colours.h"
#include "platform/pc_text.h"
#include "platform/process.h"

namespace {
constexpr std::int64_t MINUTE_MS = 60'000;
constexpr std::int16_t FIRST_TIME_WARNING = 3;  // minutes left
constexpr int NOTICE_FORE = pc_colour::YELLOW;
constexpr int NOTICE_BACK = pc_colour::RED;
// Short of the last column, where a character would wrap and scroll the caller's screen.
constexpr std::size_t NOTICE_WIDTH_MAX = SCREEN_COLUMNS - 1;

struct NoticeState {
    std::int64_t last_caller_key_ms = 0;
    std::int16_t time_warned = FIRST_TIME_WARNING + 1;  // the lowest minutes-left already said
    bool idle_warned = false;
    // The notice on screen: its row and what it covered, in the colours the caller sees there
    // (a monochrome local screen keeps its own).
    bool shown = false;
    int row = 0;
    std::string shown_text;
    std::array<ScreenCell, SCREEN_COLUMNS> covered{};
};

NoticeState state;

int notice_row() {
    return terminal.screen_rows - 1;
}

// Writes `text` on the notice row for the caller and the sysop, leaving the cursor and colours as
// they were so that the prompt goes on where it stood.
void show(const std::string& text, bool bell) {
    call_notices_take_down();
    if (bell) door_write(std::string(1, ascii::BEL));
    const std::string line = pc_cut(text, NOTICE_WIDTH_MAX);
    const int column = screen_where_x();
    const int row = screen_where_y();
    const int fore = terminal.fore;
    const int back = terminal.back;
    state.row = notice_row();
    for (int c = 1; c <= static_cast<int>(line.size()); ++c)
        state.covered[static_cast<std::size_t>(c - 1)] =
            ScreenCell{screen_cell(c, state.row).ch, screen_asked_attr(c, state.row)};
    state.shown_text = line;
    state.shown = true;
    door_goto(1, state.row);
    door_fore(NOTICE_FORE);
    door_back(NOTICE_BACK);
    door_write(line);
    door_fore(fore);
    door_back(back);
    door_goto(column, row);
}

std::string minutes_text(std::int16_t minutes) {
    return pc_decimal(minutes) + (minutes == 1 ? " minute" : " minutes");
}

void check_time_left() {
    if (!door_info.time_warnings) return;
    const std::int16_t left = door_minutes_left();
    if (left < 1 || left > FIRST_TIME_WARNING || left >= state.time_warned) return;
    state.time_warned = left;
    show(" *** " + minutes_text(left) + " left in the door *** ", false);
}

// The caller is taken as gone: the call ends as a carrier loss or the time limit does.
[[noreturn]] void idle_time_out() {
    call_notices_take_down();
    door_writeln("");
    door_writeln("(*** Inactivity time-out ***)");
    door_writeln("");
    set_session_end(SessionEnd::idle_time_out);
    end_program(0);
}

void check_idle() {
    if (door_info.idle_minutes == 0) return;
    const std::int64_t limit = door_info.idle_minutes * MINUTE_MS;
    const std::int64_t idle = clock_now_ms() - state.last_caller_key_ms;
    if (idle >= limit) idle_time_out();
    if (idle < limit - MINUTE_MS || state.idle_warned) return;
    state.idle_warned = true;
    show(" *** Are you still there? Press a key, or the call ends in one minute *** ", true);
}
}  // namespace

void call_notices_reset() {
    state = NoticeState{};
    state.last_caller_key_ms = clock_now_ms();
}

void call_notices_caller_key() {
    state.last_caller_key_ms = clock_now_ms();
    state.idle_warned = false;
}

void call_notices_check() {
    check_time_left();
    check_idle();  // the more urgent: shown last, so it is the one that stays
}

std::int64_t call_notices_next_ms() {
    if (door_info.idle_minutes == 0) return 24 * 60 * MINUTE_MS;
    const std::int64_t limit = door_info.idle_minutes * MINUTE_MS;
    const std::int64_t idle = clock_now_ms() - state.last_caller_key_ms;
    const std::int64_t due = state.idle_warned ? limit : limit - MINUTE_MS;
    return std::max<std::int64_t>(due - idle, 0);
}

void call_notices_take_down() {
    if (!state.shown) return;
    state.shown = false;
    const int column = screen_where_x();
    const int row = screen_where_y();
    const int fore = terminal.fore;
    const int back = terminal.back;
    door_goto(1, state.row);
    // Runs of one colour each, drawn as the caller had them.
    std::size_t start = 0;
    const std::size_t width = state.shown_text.size();
    while (start < width) {
        const std::uint8_t attr = state.covered[start].attr;
        std::string run;
        std::size_t end = start;
        while (end < width && state.covered[end].attr == attr)
            run.push_back(static_cast<char>(state.covered[end++].ch));
        door_fore(attr & 0x0F);
        door_back((attr >> 4) & 0x07);
        door_write(run);
        start = end;
    }
    door_fore(fore);
    door_back(back);
    door_goto(column, row);
}
