/*
 * Walks the members, not the packets, so a packet from an address outside the list adds nothing;
 * scores are pooled, then sorted and cut, while each member gets one standing.
 */
#include "game/league_table.h"

#include <algorithm>

LeagueTable merge_league(std::string_view league, const FtnAddress& hub, const LeagueMonth& month,
                         std::uint32_t sequence, const std::vector<LeagueMember>& members,
                         const std::vector<LeaguePacket>& packets) {
    LeagueTable table;
    table.league = std::string(league);
    table.hub = hub;
    table.month = month;
    table.sequence = sequence;
    for (const LeagueMember& member : members) {
        LeagueStanding standing;
        standing.board = member.board;
        standing.name = member.name;
        const auto packet =
            std::find_if(packets.begin(), packets.end(),
                         [&](const LeaguePacket& p) { return p.board == member.board; });
        if (packet != packets.end()) {
            // These two come from the last packet even when it is of another month; the figures
            // below need the month to match.
            standing.sequence = packet->sequence;
            standing.busters = static_cast<std::uint32_t>(packet->busters.size());
            if (packet->month == month) {
                standing.players = static_cast<std::uint32_t>(packet->top.size());
                // Taking the first score as the best relies on the packet listing its scores in
                // descending order.
                if (!packet->top.empty()) standing.best = packet->top.front().amount;
                for (const LeagueScore& score : packet->top)
                    table.top.push_back({member.board, score.amount, score.name});
            }
        }
        table.boards.push_back(std::move(standing));
    }
    const auto by_amount = [](const auto& a, const auto& b) { return a.amount > b.amount; };
    // The cut must follow the sort. With 500 from the first member, then 700 and 500 from the
    // second, the order is 700, 500 (first), 500 (second).
    std::stable_sort(table.top.begin(), table.top.end(), by_amount);
    if (table.top.size() > LEAGUE_ENTRY_LIMIT) table.top.resize(LEAGUE_ENTRY_LIMIT);
    std::stable_sort(
        table.boards.begin(), table.boards.end(),
        [](const LeagueStanding& a, const LeagueStanding& b) { return a.best > b.best; });
    return table;
}
