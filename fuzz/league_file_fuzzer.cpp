// The league's files take any bytes from the network: cutting off the MAC line must give a body
// or a reason, and each parser must refuse the body with a reason or fill its record so that
// writing it out, signing it and reading it back gives the same file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/league_packet.h"
#include "game/league_signature.h"
#include "game/league_table.h"

namespace {

// The key the seeds are signed with (fuzz/make-seeds.py).
constexpr std::string_view KEY = "fuzz-seed-key-0123456789";

// A file signed and split again is the body it was made from, and its MAC verifies.
void expect_signed_round_trip(const std::string& body) {
    const std::string sent = league_signed(body, KEY);
    std::string_view again, mac;
    if (!league_split_signed(sent, again, mac).empty() || again != body ||
        !league_mac_verifies(again, mac, KEY))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    std::string_view contents, mac;
    if (!league_split_signed(file, contents, mac).empty()) return 0;
    // Whether it verifies or not, nothing the body holds may break the parsers after it.
    (void)league_mac_verifies(contents, mac, KEY);
    LeaguePacket packet;
    if (parse_league_packet(contents, packet).empty()) {
        const std::string text = format_league_packet(packet);
        LeaguePacket again;
        if (!parse_league_packet(text, again).empty() || format_league_packet(again) != text)
            std::abort();
        expect_signed_round_trip(text);
        // Whatever a member sends, the hub's table of it is a table the boards take.
        const LeagueTable table =
            merge_league(packet.league, packet.board, packet.month, 1,
                         {{packet.board, packet.board_name, std::string(KEY)}}, {packet});
        LeagueTable read_back;
        if (!parse_league_table(format_league_table(table), read_back).empty()) std::abort();
    }
    LeagueTable table;
    if (parse_league_table(contents, table).empty()) {
        const std::string text = format_league_table(table);
        LeagueTable again;
        if (!parse_league_table(text, again).empty() || format_league_table(again) != text)
            std::abort();
        expect_signed_round_trip(text);
    }
    return 0;
}
