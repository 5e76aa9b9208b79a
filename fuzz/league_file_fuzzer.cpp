// The league's two parsers take any bytes from the network: each must refuse the file with a
// reason or fill its record so that writing it out and reading it back gives the same file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/league_packet.h"
#include "game/league_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view contents(reinterpret_cast<const char*>(data), size);
    LeaguePacket packet;
    if (parse_league_packet(contents, packet).empty()) {
        const std::string text = format_league_packet(packet);
        LeaguePacket again;
        if (!parse_league_packet(text, again).empty() || format_league_packet(again) != text)
            std::abort();
        // Whatever a member sends, the hub's table of it is a table the boards take.
        const LeagueTable table = merge_league(packet.league, packet.board, packet.month, 1,
                                               {{packet.board, packet.board_name, ""}}, {packet});
        LeagueTable read_back;
        if (!parse_league_table(format_league_table(table), read_back).empty()) std::abort();
    }
    LeagueTable table;
    if (parse_league_table(contents, table).empty()) {
        const std::string text = format_league_table(table);
        LeagueTable again;
        if (!parse_league_table(text, again).empty() || format_league_table(again) != text)
            std::abort();
    }
    return 0;
}
