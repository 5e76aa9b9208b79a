#pragma once
// The hub's merge: the league table of a month from each member's last packet, pure.

#include <string_view>
#include <vector>

#include "game/league_packet.h"

struct LeagueMember {
    FtnAddress board;
    std::string name;
    std::string key;  // shared with that board alone
};

// The top ten across the members' packets of `month` (descending amounts; equal amounts in the
// members' order, then in each board's own order), and every member's standing (its best
// bankroll of the month first, equal ones in the members' order). A member whose last packet is
// of another month, or who has sent none, stands with nothing in the month. `packets` holds at
// most one packet per member; the names are the member list's, whatever a packet calls itself.
LeagueTable merge_league(std::string_view league, const FtnAddress& hub, const LeagueMonth& month,
                         std::uint32_t sequence, const std::vector<LeagueMember>& members,
                         const std::vector<LeaguePacket>& packets);
