#pragma once
// The league's score bulletins beside the board's own: LEAGUE.ANS, LEAGUE.ASC and LEAGUE.HTM,
// the top ten across the league with each player's board, and every board's standing.

#include <string>

#include "game/league_packet.h"
#include "game/score_bulletins.h"

// The texts, pure.
std::string league_bulletin_ansi(const LeagueTable& table);
std::string league_bulletin_ascii(const LeagueTable& table);
std::string league_bulletin_html(const LeagueTable& table);
// The three files into `dir`, with the door directory's lock held.
BulletinResult write_league_bulletins(std::string_view dir, const LeagueTable& table,
                                      const RecordLock& lock);
// "for March 2026 across the league", the heading of the screen and the bulletins.
std::string league_title(const LeagueTable& table);
