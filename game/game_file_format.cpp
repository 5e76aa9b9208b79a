/*
 * Turns the text of the game's files into lists and back, without touching the disk. Each parser
 * reads through a GameFileReader into a local copy and hands it over only if no number was
 * malformed, so a caller keeps its old data on failure. The formatters write the fields in the
 * order the parsers read them, one to a line, and the two sides must change together. Lists count
 * from 1 and leave entry 0 out of the files.
 */
#include "game/game_file_format.h"

#include "game/game_file_reader.h"
#include "platform/pc_text.h"

namespace {

void add_line(std::string& out, std::string_view text) {
    out += text;
    // The line ends are already in the text, so it must be written out byte for byte.
    out += "\r\n";
}

void add_number(std::string& out, long long value) {
    add_line(out, pc_decimal(value));
}

}  // namespace

int parse_settings(std::string_view contents, GameSettings& settings) {
    GameFileReader reader(contents);
    GameSettings read;
    read.starting_cash = reader.read_number();
    // Only the low 16 bits are kept, without an error: 70000 becomes 4464 and 40000 becomes
    // -25536. The starting cash keeps its full 32 bits.
    read.plays_per_day = low_16_signed(reader.read_number());
    for (int i = 1; i <= BONUS_CARD_COUNT; ++i)
        read.bonus_card_values[static_cast<std::size_t>(i)] = low_16_signed(reader.read_number());
    if (reader.error() == 0) settings = read;
    return reader.error();
}

int parse_month(std::string_view contents, std::int32_t& month) {
    GameFileReader reader(contents);
    const std::int32_t read = reader.read_number();
    if (reader.error() == 0) month = read;
    return reader.error();
}

int parse_players(std::string_view contents, PlayerList& players) {
    GameFileReader reader(contents);
    PlayerList read;
    // The loop does not stop at a malformed number; the reader remembers the first error until the
    // end. A file that is too short is no error: the remaining players get empty names and zeros.
    for (int i = 1; i <= PLAYER_COUNT; ++i) {
        PlayerRecord& player = read[static_cast<std::size_t>(i)];
        // A name takes its line as it stands, even a blank one, while numbers skip blank lines. An
        // extra blank line before a name would therefore shift every field after it.
        player.name = reader.read_text(PLAYER_NAME_LENGTH);
        player.weekday = low_16_unsigned(reader.read_number());
        player.day = low_16_unsigned(reader.read_number());
        player.plays = low_16_signed(reader.read_number());
    }
    if (reader.error() == 0) players = read;
    return reader.error();
}

int parse_top_ten(std::string_view contents, TopTenList& top_ten) {
    GameFileReader reader(contents);
    TopTenList read;
    for (int i = 1; i <= TOP_TEN_COUNT; ++i) {
        TopTenEntry& entry = read[static_cast<std::size_t>(i)];
        entry.name = reader.read_text(PLAYER_NAME_LENGTH);
        entry.amount = reader.read_number();
    }
    if (reader.error() == 0) top_ten = read;
    return reader.error();
}

int parse_winners(std::string_view contents, WinnerList& winners) {
    GameFileReader reader(contents);
    WinnerList read;
    for (int i = 1; i <= WINNER_COUNT; ++i) {
        WinnerEntry& entry = read[static_cast<std::size_t>(i)];
        entry.name = reader.read_text(PLAYER_NAME_LENGTH);
        entry.amount = reader.read_number();
        entry.date = reader.read_text(WINNER_DATE_FILE_LENGTH);
    }
    if (reader.error() == 0) winners = read;
    return reader.error();
}

std::string format_month(std::int32_t month) {
    std::string out;
    add_number(out, month);
    return out;
}

std::string format_players(const PlayerList& players) {
    std::string out;
    for (int i = 1; i <= PLAYER_COUNT; ++i) {
        const PlayerRecord& player = players[static_cast<std::size_t>(i)];
        add_line(out, player.name);
        add_number(out, player.weekday);
        add_number(out, player.day);
        add_number(out, player.plays);
    }
    return out;
}

std::string format_top_ten(const TopTenList& top_ten) {
    std::string out;
    for (int i = 1; i <= TOP_TEN_COUNT; ++i) {
        const TopTenEntry& entry = top_ten[static_cast<std::size_t>(i)];
        add_line(out, entry.name);
        add_number(out, entry.amount);
    }
    return out;
}

std::string format_winners(const WinnerList& winners) {
    std::string out;
    for (int i = 1; i <= WINNER_COUNT; ++i) {
        const WinnerEntry& entry = winners[static_cast<std::size_t>(i)];
        add_line(out, entry.name);
        add_number(out, entry.amount);
        // Dates in memory may be longer than the file's field, so the cut is made here and the
        // stored list keeps its full text.
        add_line(out, pc_cut(entry.date, WINNER_DATE_FILE_LENGTH));
    }
    return out;
}

PlayerList default_players() {
    PlayerList players;
    for (int i = 1; i <= PLAYER_COUNT; ++i)
        players[static_cast<std::size_t>(i)] =
            PlayerRecord{std::string(EMPTY_PLAYER_NAME), 0, 0, 0};
    return players;
}

TopTenList default_top_ten() {
    TopTenList top_ten;
    for (int i = 1; i <= TOP_TEN_COUNT; ++i)
        top_ten[static_cast<std::size_t>(i)] = TopTenEntry{std::string(NO_ONE), 0};
    return top_ten;
}

WinnerList default_winners(std::string_view date) {
    WinnerList winners;
    for (int i = 1; i <= WINNER_COUNT; ++i)
        winners[static_cast<std::size_t>(i)] =
            WinnerEntry{std::string(NO_ONE), 0, std::string(date)};
    return winners;
}

// After the pass for i, the first i names are in descending order and the i-th is the smallest of
// the whole list, so the rest of the inner loop changes nothing from the third pass on. B, C, A
// becomes C, A, B in the first pass and C, B, A in the second. Whole records are exchanged, so
// dates and plays stay with their names.
void sort_players(PlayerList& players) {
    // The exchange sort exactly as the file has always been ordered; std::string compares its
    // bytes as unsigned codes, and a prefix is smaller than the longer name.
    for (std::size_t i = 2; i <= PLAYER_COUNT; ++i)
        for (std::size_t j = 1; j <= PLAYER_COUNT; ++j)
            if (players[i].name > players[j].name) std::swap(players[i], players[j]);
}
