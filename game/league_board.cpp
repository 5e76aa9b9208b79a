/*
 * Exchanges scores between a member board and its league's hub through files. Sending turns the
 * two score lists into a packet, numbers and signs it, hands it to the outbound and then stores it
 * unsigned as the measure for the next one. Importing checks each table found in the inbound,
 * stores a good one and writes the league bulletins once at the end. The two directions meet in
 * the stored table: an import replaces it, and a send reads from it the last sequence the hub had.
 */
#include "game/league_board.h"

#include "door/door_info.h"
#include "door/door_log.h"
#include "game/league_bulletins.h"
#include "game/league_config.h"
#include "game/league_signature.h"
#include "platform/clock.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/ftn_outbound.h"
#include "platform/pc_text.h"

#include <algorithm>

namespace {

constexpr std::string_view TABLE_FILE = "TAMBLE.LGT";
constexpr std::string_view LAST_PACKET_FILE = "TAMBLE.LGP";
// The packets wait here for the mailer, which deletes each once sent.
constexpr std::string_view ATTACH_DIR = "LEAGUE.OUT";
constexpr std::string_view TABLE_SUFFIX = ".tll";
constexpr std::string_view DONE_DIR = "tamble-done";
constexpr std::string_view BAD_DIR = "tamble-bad";

std::string packet_prefix() {
    return "tamble-" + league_file_address(league_board.address) + "-";
}

bool read_kept(std::string_view name, std::string& contents) {
    return dos_read_file(name, contents, LEAGUE_FILE_LIMIT) == dos_error::NONE;
}

// False for a missing file as well as for a damaged one; nothing may be read from `packet` then.
bool last_packet(LeaguePacket& packet) {
    std::string contents;
    return read_kept(LAST_PACKET_FILE, contents) && parse_league_packet(contents, packet).empty();
}

// The empty places ("No One", or nothing in a short file), and amounts below zero that no
// bankroll reaches in play.
bool no_player(std::string_view name, std::int32_t amount) {
    return (name == NO_ONE && amount == 0) || name.find_first_not_of(' ') == std::string::npos ||
           amount < 0;
}

// Entry 0 of both lists is unused, so the loops start at 1. With `this_month` false the first loop
// never runs and the packet carries limit busters alone.
LeaguePacket packet_of(const TopTenList& top_ten, const WinnerList& winners, bool this_month) {
    LeaguePacket packet;
    packet.league = league_board.league;
    packet.board = league_board.address;
    packet.board_name = league_board.board_name;
    const ClockDate today = clock_date();
    packet.month = {today.year, today.month};
    for (std::size_t i = 1; this_month && i <= TOP_TEN_COUNT; ++i) {
        const TopTenEntry& entry = top_ten[i];
        if (no_player(entry.name, entry.amount)) continue;
        packet.top.push_back(
            {entry.amount, league_name_sendable(entry.name, LEAGUE_PLAYER_LENGTH)});
    }
    for (std::size_t i = 1; i <= WINNER_COUNT; ++i) {
        const WinnerEntry& entry = winners[i];
        if (no_player(entry.name, entry.amount)) continue;
        std::string date = pc_cut(entry.date, LEAGUE_DATE_LENGTH);
        for (char& c : date)
            if (!((c >= '0' && c <= '9') || c == '-' || c == '/')) c = '-';
        if (date.empty()) date = "-";
        packet.busters.push_back(
            {entry.amount, date, league_name_sendable(entry.name, LEAGUE_PLAYER_LENGTH)});
    }
    return packet;
}

// Leaves the sequence out, as it changes from packet to packet and would make the comparison fail.
// Month and board name do count, so a new month or a renamed board sends a packet with unchanged
// scores.
bool same_scores(const LeaguePacket& a, const LeaguePacket& b) {
    return a.league == b.league && a.board == b.board && a.board_name == b.board_name &&
           a.month == b.month && a.top == b.top && a.busters == b.busters;
}

// Returns the reason to refuse a table, or an empty string to take it. Without a kept table only
// the league and the hub are checked. Otherwise the month may not go back and the sequence must
// rise: against a kept March table numbered 12, another 12 is refused, and so are a February 13
// and an April 5.
std::string refusal(const LeagueTable& table, const LeagueTable* kept) {
    if (table.league != league_board.league)
        return "of the league \"" + table.league + "\", not \"" + league_board.league + "\"";
    if (!(table.hub == league_board.hub))
        return "from " + ftn_format_address(table.hub) + ", not from the hub " +
               ftn_format_address(league_board.hub);
    if (kept != nullptr && table.month < kept->month)
        return "of the month " + format_league_month(table.month) + ", older than the kept " +
               format_league_month(kept->month);
    if (kept != nullptr && table.sequence <= kept->sequence)
        return "sequence " + pc_decimal(table.sequence) + " is not newer than the kept table's " +
               pc_decimal(kept->sequence);
    return "";
}

void move_aside(const std::string& path, std::string_view dir) {
    const std::string inbound = league_board.inbound;
    const std::string target = inbound + (inbound.ends_with('/') ? "" : "/") + std::string(dir);
    if (ftn_move_aside(path, target) != dos_error::NONE)
        log_event("league: cannot move " + path + " aside: " + dos_last_error_text());
}

}  // namespace

// The file holds the table's body without its MAC, which was checked on import, so parsing is the
// one test here.
bool league_kept_table(LeagueTable& table) {
    std::string contents;
    return read_kept(TABLE_FILE, contents) && parse_league_table(contents, table).empty();
}

// Returns NONE for a board outside the league and for unchanged scores, not just for a packet
// sent. The mailer gets the packet before TAMBLE.LGP changes, so after a failed attach the next
// call still compares with the last packet that went out.
int league_send_packet(const RecordLock& lock, const TopTenList& top_ten, const WinnerList& winners,
                       bool this_month, bool always, bool log_busy) {
    if (!league_board.joined()) return dos_error::NONE;
    LeaguePacket packet = packet_of(top_ten, winners, this_month);
    LeaguePacket last;
    const bool have_last = last_packet(last);
    if (have_last && !always && same_scores(packet, last)) return dos_error::NONE;
    // The hub's table says which sequence it last had from this board: a lost or damaged
    // TAMBLE.LGP must not start the board's sequence again below it.
    std::uint32_t previous = have_last ? last.sequence : 0;
    if (LeagueTable table; league_kept_table(table))
        for (const LeagueStanding& standing : table.boards)
            if (standing.board == league_board.address)
                previous = std::max(previous, standing.sequence);
    // One above the higher of the two known numbers. With TAMBLE.LGP lost and a table that names
    // 41 for this board, the packet gets 42; with neither at hand it gets 1.
    packet.sequence = previous + 1;
    const std::string text = format_league_packet(packet);
    // The signed text travels, while the plain `text` is kept below. The folder is absolute, so
    // that it still holds for a mailer running in another directory.
    FtnAttach attach{league_board.outbound,
                     league_board.address.zone,
                     league_board.hub,
                     dos_absolute_path(ATTACH_DIR),
                     packet_prefix() + league_file_sequence(packet.sequence) + ".tlp",
                     league_signed(text, league_board.key),
                     packet_prefix(),
                     0};
    if (const int error = ftn_attach_crash(attach); error != dos_error::NONE) {
        const DosFailure& failure = dos_last_failure();
        if (error == dos_error::LOCK_VIOLATION && !log_busy) return error;
        log_event("league: packet " + pc_decimal(packet.sequence) + " not handed to the mailer: " +
                  failure.operation + " " + failure.path + ": " + failure.reason +
                  "; it goes with the next change of the scores or tamble --league");
        return error;
    }
    // Kept once the mailer has it: the next packet is measured against what went out.
    dos_sweep_temporaries(LAST_PACKET_FILE, lock);
    if (dos_replace_file(LAST_PACKET_FILE, text) != dos_error::NONE)
        log_event("league: cannot keep the packet sent: " + dos_last_error_text());
    log_event("league: packet " + pc_decimal(packet.sequence) + " of " +
              format_league_month(packet.month) + " to " + ftn_format_address(league_board.hub));
    return dos_error::NONE;
}

// Each table kept becomes the measure for the files after it. With 7 kept and tables 8 and 9 of
// the same month waiting, the order 8, 9 keeps both and returns 2, while 9, 8 keeps 9 and refuses
// 8.
int league_import(const RecordLock& lock) {
    if (!league_board.joined()) return 0;
    LeagueTable kept;
    bool have_kept = league_kept_table(kept);
    int taken = 0;
    std::string inbound = league_board.inbound;
    if (!inbound.ends_with('/')) inbound += '/';
    for (const std::string& name : ftn_inbound_files(league_board.inbound, TABLE_SUFFIX)) {
        const std::string path = inbound + name;
        std::string contents;
        std::string_view body, mac;
        LeagueTable table;
        // Each check runs only while `why` is empty, so the first failure is the one logged. The
        // MAC is tested before parsing, so the parser gets no text that lacks the hub's signature.
        std::string why = dos_read_file(path, contents, LEAGUE_FILE_LIMIT) != dos_error::NONE
                              ? dos_last_error_text()
                              : league_split_signed(contents, body, mac);
        // Only the hub has this board's key: a table another member made for it stops here.
        if (why.empty() && !league_mac_verifies(body, mac, league_board.key))
            why =
                "its MAC does not verify under LEAGUEKEY (forged, changed on the way, or the "
                "hub has another key for this board)";
        if (why.empty()) why = parse_league_table(body, table);
        if (why.empty()) why = refusal(table, have_kept ? &kept : nullptr);
        if (!why.empty()) {
            log_event("league: refused " + path + ": " + why);
            move_aside(path, BAD_DIR);
            continue;
        }
        dos_sweep_temporaries(TABLE_FILE, lock);
        if (dos_replace_file(TABLE_FILE, body) != dos_error::NONE) {
            // Left in the inbound for the next try.
            log_event("league: cannot keep the table: " + dos_last_error_text());
            continue;
        }
        kept = table;
        have_kept = true;
        ++taken;
        log_event("league: table " + pc_decimal(table.sequence) + " of " +
                  format_league_month(table.month) + " kept from " + path);
        move_aside(path, DONE_DIR);
    }
    // Written once after the loop, when `kept` holds the last table taken; a failure leaves the
    // count as it is.
    if (taken > 0 && !door_info.bulletin_dir.empty()) {
        const BulletinResult result = write_league_bulletins(door_info.bulletin_dir, kept, lock);
        if (result.error != 0) log_event(result.message);
    }
    return taken;
}
