#pragma once
// The game's main flow: start-up, the main menu and the exit sequence (the record itself is
// game_session.h).

#include <array>
#include <cstdint>
#include <string>

#include "game/game_session.h"
#include "game/session_exit.h"

void run_game();
// The game's start-up after the door's and the refusals: settings, the monthly reset, the files,
// the caller as a player with today's plays and the carried bankroll, and the logo screen.
void start_session();
void make_player_name();
void main_menu();
void show_instructions();
// Reads the system date into the four today_ fields.
void read_today();
