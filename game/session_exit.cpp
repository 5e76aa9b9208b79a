#include "game/session_exit.h"

#include "door/door_start.h"
#include "door/session_end.h"
#include "door/terminal.h"
#include "game/game_files.h"
#include "game/game_session.h"
#include "game/score_screens.h"
#include "platform/clock.h"
#include "platform/pc_colours.h"
#include "platform/process.h"

namespace {

ExitProc exit_before_record = nullptr;
// Today's plays when the session began: the door's end line counts this session's games.
std::int16_t plays_at_start = 0;

void record_on_exit() {
    set_exit_proc(exit_before_record);
    set_session_tally(session.plays_today - plays_at_start, session.bankroll);
    // An I/O failure's end leaves every file as it was; only an ordinary end records.
    if (exit_code() == 0) record_unfinished_session();
}

}  // namespace

void session_record_from_now_on() {
    session.record = SessionRecord::playing;
    plays_at_start = session.plays_today;
    const ExitProc found = set_exit_proc(record_on_exit);
    // A second start in one process (tests) must not chain the handler to itself.
    if (found != record_on_exit) exit_before_record = found;
}

void record_unfinished_session() {
    if (session.record == SessionRecord::playing) {
        record_session_silently(true);
    } else if (session.record == SessionRecord::top_ten_saved) {
        record_session_silently(false);
    } else {
        return;
    }
    session.record = SessionRecord::saved;
}

void end_session() {
    if (session_end() == SessionEnd::unknown) set_session_end(SessionEnd::quit);
    // update_top_ten, with the record's progress noted between its save and its screen.
    save_top_ten();
    session.record = SessionRecord::top_ten_saved;
    show_high_scores();
    show_limit_busters();
    save_players();
    session.record = SessionRecord::saved;
    door_clear_screen();
    door_goto(1, 1);
    door_fore(pc_colour::LIGHT_BLUE);
    door_write("Thank you for playing ");
    door_fore(pc_colour::WHITE);
    door_writeln("Tamble!");
    door_writeln("");
    door_fore(pc_colour::LIGHT_CYAN);
    door_writeln("Tamble: Higher or Lower, one row of cards at a time.");
    door_fore(pc_colour::WHITE);
    door_write("May your luck hold until your next call, ");
    door_fore(pc_colour::LIGHT_BLUE);
    door_write("and the house limit tremble.");
    door_writeln("");
    door_writeln("");
    door_fore(pc_colour::LIGHT_GREEN);
    door_writeln("Returning To BBS. . .");
    clock_pause(1000);
    end_program(0);
}
