#pragma once
// The league's settings. A board joins with keywords of its TAMBLE.CTL (read through the control
// file's hook for keywords of the application's own); a hub has LEAGUE.CTL in its directory.

#include <string>
#include <vector>

#include "game/league_table.h"

struct LeagueBoardConfig {
    std::string league;      // LEAGUE
    FtnAddress address;      // LEAGUEADDRESS: this board
    std::string board_name;  // LEAGUEBOARD, else BBSNAME
    FtnAddress hub;          // LEAGUEHUB
    std::string inbound;     // LEAGUEINBOUND: the mailer's secure inbound
    std::string outbound;    // LEAGUEOUTBOUND: the outbound of this board's zone
    std::string key;         // LEAGUEKEY: shared with the hub alone; never logged or shown
    // LEAGUEBUSYWAIT seconds: how long tamble --league waits for a mailer in a session with the
    // hub (a call never waits).
    std::int64_t busy_wait_ms = 30'000;
    std::vector<std::string> problems;  // what made a keyword's value unusable
    bool any_keyword = false;
    bool joined() const;
};
extern LeagueBoardConfig league_board;

// Installs the hook that reads the LEAGUE keywords; from now on read_control_file fills
// `league_board` (emptied here).
void league_keywords_install();
// After `control_file` was read: the board's name from BBSNAME when LEAGUEBOARD gave none, one
// log line when league keywords are there but the board cannot join (which ones, and why), and
// one when the control file holding the key is readable by other users.
void league_keywords_finish(std::string_view control_file);

struct LeagueHubConfig {
    std::string league;
    FtnAddress address;
    std::string inbound;
    std::string outbound;
    std::string log_file = "LEAGUE.LOG";
    std::int64_t busy_wait_ms = 30'000;  // BUSYWAIT seconds: a node the mailer is busy with
    std::vector<LeagueMember> members;   // MEMBER address key name
};
inline constexpr std::string_view LEAGUE_HUB_CONTROL_FILE = "LEAGUE.CTL";
// LEAGUE.CTL of the current directory: "" and the settings, or what is wrong with it (never a
// key).
std::string read_hub_config(LeagueHubConfig& config);
