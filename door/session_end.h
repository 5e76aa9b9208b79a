#pragma once
// How the session ended, set by whoever ends it just before the end of the program, and the
// game's tally (games played, bankroll); door_stop writes them into the log in one line.

#include <cstdint>
#include <string>
#include <string_view>

enum class SessionEnd : std::uint8_t {
    unknown,  // nothing said: a refusal, a signal, an I/O failure (told by the exit code)
    quit,
    bankrupt,
    house_limit,
    carrier_lost,
    time_limit,
    idle_time_out,
    sysop_hang_up,
    refused,  // the door sent the caller back before the game: the reason says why
};

void set_session_end(SessionEnd how);
// A refusal and its reason for the log ("no parameters given").
void set_session_refused(std::string_view reason);
SessionEnd session_end();
// Every end that is not the game's own (quit, bankrupt, house limit): the caller left or was
// sent away, and the session is recorded as a hang-up is.
bool session_ended_as_hang_up();
// The game's figures for the end line.
void set_session_tally(int games_played, std::int32_t bankroll);

// The start line: program, drop file or logon (drop_file_log_text), line, caller, minutes.
void log_session_start(std::string_view drop_file);
// The end line, once, from door_stop; nothing when the session never started.
void log_session_end(int exit_code);
// A signal that ended the run before its session started (Ctrl-C while a listen line waits):
// one line, so that the log says why the door ended.
void log_start_up_interrupted();
// Tests and start-up: nothing ended, nothing started, no tally.
void session_end_reset();
