// The game-file readers take any bytes: each parser must either refuse the file with the
// malformed-number error or fill its list so that writing it out and reading it back gives the
// same list.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/game_file_format.h"

namespace {

template <typename List, typename Parse, typename Format>
void round_trip(std::string_view contents, List list, Parse parse, Format format) {
    const int error = parse(contents, list);
    if (error != 0 && error != 106) std::abort();
    if (error != 0) return;
    List again = list;
    if (parse(format(list), again) != 0) std::abort();
    if (format(again) != format(list)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view contents(reinterpret_cast<const char*>(data), size);
    GameSettings settings;
    parse_settings(contents, settings);
    std::int32_t month = 0;
    parse_month(contents, month);
    round_trip(contents, PlayerList{}, parse_players, format_players);
    round_trip(contents, TopTenList{}, parse_top_ten, format_top_ten);
    round_trip(contents, WinnerList{}, parse_winners, format_winners);
    PlayerList players = default_players();
    if (parse_players(contents, players) == 0) sort_players(players);
    return 0;
}
