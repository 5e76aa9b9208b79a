/*
 * Remembers how the session ended and words it for the log. Code that ends the session records a
 * kind, and the game results may be added as a tally; log_session_end later joins both with the
 * exit code. The start line sets a flag that the end line clears, so an end line needs a start
 * line before it and is not written twice for one start. The state is file-wide, and
 * session_end_reset puts it back to its first values.
 */
#include "door/session_end.h"

#include "door/door_info.h"
#include "door/door_log.h"
#include "platform/dos/dos_files.h"
#include "platform/pc_text.h"
#include "platform/process.h"
#include "serial/port.h"

namespace {
SessionEnd end_kind = SessionEnd::unknown;
std::string refusal;
bool started = false;
// Tells a reported tally of 0 games from no tally at all; without one the end line leaves the
// figures out.
bool tally_known = false;
int games = 0;
std::int32_t money = 0;

std::string line_text() {
    // A local run returns before com_port is used, so the port's setting is looked up for a remote
    // call only.
    if (door_info.local_mode) return "local";
    return "COM" + pc_decimal(door_info.com_port) + " " + port_line_setting(door_info.com_port) +
           (door_info.use_fossil ? " through the FOSSIL" : " through the internal UART driver");
}

// A recorded kind wins over the exit code: a quit with code 2 still reads "quit". Only unknown
// goes on to the clues below, tried in order: hang-up, pending signal, exit code. With neither of
// the first two, code 2 reads "ended by error 2".
std::string end_text(int exit_code) {
    switch (end_kind) {
        case SessionEnd::quit:
            return "quit";
        case SessionEnd::bankrupt:
            return "bankrupt";
        case SessionEnd::house_limit:
            return "house limit reached";
        case SessionEnd::carrier_lost:
            return "carrier lost";
        case SessionEnd::time_limit:
            return "time limit";
        case SessionEnd::idle_time_out:
            return "inactivity time-out";
        case SessionEnd::sysop_hang_up:
            return "sysop hang-up";
        case SessionEnd::refused:
            return "refused, " + refusal;
        case SessionEnd::unknown:
            break;
    }
    // A hang-up no wait saw is the same end as one a wait saw.
    if (process_hangup_seen()) return "carrier lost";
    const int signal_number = process_pending_signal();
    if (signal_number != 0) return "ended by signal " + pc_decimal(signal_number);
    if (exit_code != 0) return "ended by error " + pc_decimal(exit_code);
    return "ended";
}
}  // namespace

void set_session_end(SessionEnd how) {
    end_kind = how;
}

void set_session_refused(std::string_view reason) {
    end_kind = SessionEnd::refused;
    // Copied, so the text behind the view need not outlive this call.
    refusal = std::string(reason);
}

SessionEnd session_end() {
    return end_kind;
}

// Names the ends that do not count as a hang-up. Unknown therefore counts as one, and so would a
// new kind until it is added here.
bool session_ended_as_hang_up() {
    return end_kind != SessionEnd::quit && end_kind != SessionEnd::bankrupt &&
           end_kind != SessionEnd::house_limit && end_kind != SessionEnd::refused;
}

void set_session_tally(int games_played, std::int32_t bankroll) {
    // The figures are totals: each call replaces those of the call before.
    tally_known = true;
    games = games_played;
    money = bankroll;
}

// door_info must already hold the caller, the minutes and the line, since the text is built from
// them here.
void log_session_start(std::string_view drop_file) {
    started = true;
    log_event("door started: " + door_log_program_name() + ", " + std::string(drop_file) +
              ", line " + line_text() + ", caller " + door_info.user_first_name + " " +
              door_info.user_last_name + ", " + pc_decimal(door_info.time_left) +
              " minutes allowed");
}

void log_session_end(int exit_code) {
    if (!started) return;
    // Cleared before the line is built, so a further call writes nothing.
    started = false;
    std::string text = "session ended: " + end_text(exit_code);
    if (tally_known) {
        text += ", " + pc_decimal(games) + (games == 1 ? " game" : " games") +
                " played, bankroll $" + pc_decimal(money);
    }
    text += ", exit code " + pc_decimal(exit_code);
    log_event(text);
}

void log_start_up_interrupted() {
    // Once the start line is written, the end is left to log_session_end.
    if (started) return;
    const int signal_number = process_pending_signal();
    if (signal_number == 0) return;
    log_event("door ended by signal " + pc_decimal(signal_number) + " (" +
              process_signal_name(signal_number) + ") before the session began, exit code " +
              pc_decimal(exit_code()));
}

void session_end_reset() {
    end_kind = SessionEnd::unknown;
    refusal.clear();
    started = false;
    tally_known = false;
    games = 0;
    money = 0;
}
