#pragma once
// The league's two files (docs/LEAGUE.md): a board's packet (its month's top ten and limit
// busters, to the hub) and the league table (the top ten across the boards and each board's
// standing, from the hub). Both come in from other systems, so their parsers take nothing on
// trust: a fixed order of lines, each number and name checked, the size bounded; a file that
// fails any check is refused whole, with the reason for the log.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/ftn_outbound.h"

// Far above the largest real file (a table of the most members), and small enough to read at once.
inline constexpr std::size_t LEAGUE_FILE_LIMIT = 64 * 1024;
inline constexpr std::size_t LEAGUE_MEMBER_LIMIT = 200;
inline constexpr std::size_t LEAGUE_ENTRY_LIMIT = 10;
inline constexpr std::size_t LEAGUE_TITLE_LENGTH = 40;  // the league's and the boards' names
inline constexpr std::size_t LEAGUE_PLAYER_LENGTH = 30;
inline constexpr std::size_t LEAGUE_DATE_LENGTH = 11;

struct LeagueMonth {
    std::int32_t year = 0;
    std::int32_t month = 0;
    auto operator<=>(const LeagueMonth&) const = default;
};

struct LeagueScore {
    std::int32_t amount = 0;
    std::string name;
    bool operator==(const LeagueScore&) const = default;
};

struct LeagueBuster {
    std::int32_t amount = 0;
    std::string date;
    std::string name;
    bool operator==(const LeagueBuster&) const = default;
};

struct LeaguePacket {
    std::string league;
    FtnAddress board;
    std::string board_name;
    LeagueMonth month;
    std::uint32_t sequence = 0;
    std::vector<LeagueScore> top;       // descending amounts
    std::vector<LeagueBuster> busters;  // the newest first
};

struct LeagueStanding {
    FtnAddress board;
    std::uint32_t sequence = 0;  // of the board's packet in the table, 0 for none yet
    std::int32_t best = 0;       // the board's highest bankroll this month
    std::uint32_t players = 0;   // in its top ten
    std::uint32_t busters = 0;   // on its limit busters list
    std::string name;
    bool operator==(const LeagueStanding&) const = default;
};

struct LeagueEntry {
    FtnAddress board;
    std::int32_t amount = 0;
    std::string name;
    bool operator==(const LeagueEntry&) const = default;
};

struct LeagueTable {
    std::string league;
    FtnAddress hub;
    LeagueMonth month;
    std::uint32_t sequence = 0;
    std::vector<LeagueStanding> boards;  // best standing first
    std::vector<LeagueEntry> top;        // the league's top ten, descending amounts
};

std::string format_league_packet(const LeaguePacket& packet);
std::string format_league_table(const LeagueTable& table);
// "" when the text is a well-formed file, else why not ("line 7: amount 0123 is not a number").
std::string parse_league_packet(std::string_view text, LeaguePacket& packet);
std::string parse_league_table(std::string_view text, LeagueTable& table);

// A name the files may carry: printable ASCII only, none of < > & " ' ` | @ \ (markup here or in
// the BBSes that show the bulletins), no blank at either end, 1 to `max_length` characters.
bool league_name_allowed(std::string_view name, std::size_t max_length);
// A name of this board made fit to be sent: each character the files refuse as "?", the blanks
// at its ends dropped, cut to `max_length`.
std::string league_name_sendable(std::string_view name, std::size_t max_length);
// "2026-03".
std::string format_league_month(const LeagueMonth& month);
// The board's name in the table, or its address when the table lists no such board.
std::string league_board_name(const LeagueTable& table, const FtnAddress& board);
// The pieces of the files' names: "21-1-101" (".7" for a point) and a sequence as ten digits,
// so that the names sort in the order they were made.
std::string league_file_address(const FtnAddress& address);
std::string league_file_sequence(std::uint32_t sequence);
