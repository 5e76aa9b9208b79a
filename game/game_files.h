#pragma once
// The game's five files: TAMBLE.CFG (settings), TAMBLE.USR (players), TOP10.DAT (the month's top
// ten), TAMBLE.WIN (limit busters) and TAMBLE.TIM (month of the last reset).

#include <cstdint>
#include <string_view>

#include "game/game_records.h"

// Every change below is made under the door directory's lock on the file as it is at that moment,
// so that the nodes sharing the directory keep each other's records; the lists in memory then
// hold the merged files.
void load_settings();
// The monthly reset, made once by the first node of a new month.
void check_month();
// These two create their file unless another node has just done so.
void create_player_file();
void create_top_ten_file();
void load_players();
// The caller's day and plays into TAMBLE.USR (save_players' rule).
void save_players();
void load_top_ten();
// The caller's bankroll into TOP10.DAT (update_top_ten's steps 1 to 4).
void save_top_ten();
void load_winners();
// The caller, the bankroll and the date to the front of TAMBLE.WIN (record_limit_buster's steps).
void save_winners();
// A session's end that no quit made: the bankroll into the top ten (unless `top_ten_too` is
// false) and the plays into the player file, with nothing shown. A failure becomes the
// program's exit code, so that the exit chain still runs to its end.
void record_session_silently(bool top_ten_too);
void error_beep();
// The score bulletins of the top ten and the limit busters as the files hold them now, into
// `dir` (tamble --bulletins): 0, or the DOS error number of the first bulletin that could not be
// written, said on standard error. A game file that cannot be read ends the program.
int write_score_bulletins_now(std::string_view dir);
// The month stored in TAMBLE.TIM; ends the program when it cannot be read.
std::int32_t read_stored_month();
// A league board's start-up: the league tables waiting in the inbound, under the lock, and the
// board's packet when its scores differ from the last one sent.
void league_start_up();
// tamble --league: the same, then the board's packet to the hub whether its scores changed or
// not. The number of tables kept.
int league_exchange_now();
