/*
 * Runs one round of the hub: run_league_hub reads the control file, takes the lock, makes the two
 * folders and calls Hub::round. The round loads the packets kept from earlier rounds, passes each
 * inbound file through take() and refusal(), merges the result into a table, stores it if the
 * standings changed and sends it to the members still lacking it. packets_ is shared by
 * load_packets, take and the merge, and month_ has to be set before packets are judged. The .snt
 * files in BOARDS/ remember which table each member was sent.
 */
#include "game/league_hub.h"

#include <algorithm>

#include "door/door_log.h"
#include "door/exit_codes.h"
#include "game/league_config.h"
#include "game/league_signature.h"
#include "platform/clock.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/ftn_outbound.h"
#include "platform/dos/record_lock.h"
#include "platform/dos/secret_file.h"
#include "platform/error_stream.h"
#include "platform/pc_text.h"
#include "platform/process.h"

namespace {

constexpr std::string_view TABLE_FILE = "LEAGUE.TBL";
constexpr std::string_view LOCK_FILE = "LEAGUE.LCK";
constexpr std::string_view BOARDS_DIR = "BOARDS";
constexpr std::string_view OUT_DIR = "LEAGUE.OUT";
constexpr std::string_view PACKET_SUFFIX = ".tlp";
constexpr std::string_view TABLE_PREFIX = "tamble-league-";
constexpr std::int64_t LOCK_WAIT_MS = 30'000;

std::string in_dir(std::string_view dir, std::string_view name) {
    std::string path(dir);
    if (!path.empty() && !path.ends_with('/')) path += '/';
    return path + std::string(name);
}

std::string stored_packet_name(const FtnAddress& board) {
    return in_dir(BOARDS_DIR, league_file_address(board) + ".tlp");
}

std::string sent_name(const FtnAddress& board) {
    return in_dir(BOARDS_DIR, league_file_address(board) + ".snt");
}

// The same table but for the sequence numbers.
bool same_standings(const LeagueTable& a, const LeagueTable& b) {
    if (a.league != b.league || !(a.hub == b.hub) || a.month != b.month || a.top != b.top ||
        a.boards.size() != b.boards.size())
        return false;
    for (std::size_t i = 0; i < a.boards.size(); ++i) {
        // Copies, because operator== compares the sequence as well: a board whose packet went from
        // 7 to 8 with the same best, players and busters still counts as unchanged.
        LeagueStanding x = a.boards[i], y = b.boards[i];
        x.sequence = y.sequence = 0;
        if (!(x == y)) return false;
    }
    return true;
}

class Hub {
  public:
    explicit Hub(LeagueHubConfig config) : config_(std::move(config)) {}

    int round() {
        const ClockDate today = clock_date();
        month_ = {today.year, today.month};
        // Has to come before the inbound is read: refusal() compares each new sequence with the
        // packet loaded here.
        load_packets();
        LeagueTable table;
        std::string kept;
        // A missing or malformed LEAGUE.TBL counts as no table, and `table` then keeps its
        // defaults because the parser fills it only on success.
        const bool have_table = dos_read_file(TABLE_FILE, kept, LEAGUE_FILE_LIMIT) == 0 &&
                                parse_league_table(kept, table).empty();
        bool changed = !have_table || table.month != month_;
        // take() stands before `||` so that it runs for each file; the other way round, the first
        // accepted packet would leave the rest of the inbound unread.
        for (const std::string& name : ftn_inbound_files(config_.inbound, PACKET_SUFFIX))
            changed = take(in_dir(config_.inbound, name)) || changed;
        // The members' records of the tables sent count too: a lost or damaged LEAGUE.TBL must
        // not start the sequence again below what the boards keep.
        std::uint32_t last = have_table ? table.sequence : 0;
        // With LEAGUE.TBL gone and members recorded at 41 and 42, `last` becomes 42 and the next
        // table is 43.
        for (const LeagueMember& m : config_.members)
            last = std::max(last, sent_sequence(m.board));
        const std::uint32_t sequence = last + 1;
        const LeagueTable merged = merge_league(config_.league, config_.address, month_, sequence,
                                                config_.members, packets_);
        // A packet that changes nothing makes no table: the boards' events answer each table with
        // a packet, and a table for each of those would never end.
        if (changed && (!have_table || !same_standings(merged, table))) {
            table = merged;
            dos_sweep_temporaries(TABLE_FILE, lock_);
            // Stored before it is sent, and a failed write ends the round here: no member gets a
            // new table whose number LEAGUE.TBL does not hold.
            if (const int error = dos_replace_file(TABLE_FILE, format_league_table(table));
                error != 0) {
                error_stream_line("tamble: cannot write the league table " +
                                  dos_absolute_path(TABLE_FILE) + ": " + dos_last_error_text());
                return error;
            }
            log_event("league hub: table " + pc_decimal(sequence) + " of " +
                      format_league_month(month_) + " from " + pc_decimal(accepted_) +
                      " new packet(s)");
        }
        // Runs without a new table too: `table` is then the kept one, and members that earlier
        // rounds could not reach are tried again.
        send(table);
        write_standard_output("tamble: league hub: " + pc_decimal(accepted_) +
                              " packet(s) taken, " + pc_decimal(refused_) + " refused, table " +
                              pc_decimal(table.sequence) + " of " + format_league_month(month_) +
                              " sent to " + pc_decimal(sent_) + " member(s)\n");
        return dos_error::NONE;
    }

    // Has to succeed before round(), which rewrites BOARDS/ and LEAGUE.TBL and hands lock_ to the
    // sweeps.
    int lock() { return record_lock_take(LOCK_FILE, LOCK_WAIT_MS, lock_); }
    ~Hub() { record_lock_release(lock_); }

  private:
    const LeagueMember* member(const FtnAddress& board) const {
        for (const LeagueMember& m : config_.members)
            if (m.board == board) return &m;
        return nullptr;
    }

    LeaguePacket* stored(const FtnAddress& board) {
        for (LeaguePacket& p : packets_)
            if (p.board == board) return &p;
        return nullptr;
    }

    // Kept packets are bare bodies without a MAC, since take() checked it before storing them. A
    // member without a readable packet is passed over. Packets of an earlier month are loaded too,
    // so a board's sequence must go on rising from month to month.
    void load_packets() {
        for (const LeagueMember& m : config_.members) {
            std::string text;
            LeaguePacket packet;
            if (dos_read_file(stored_packet_name(m.board), text, LEAGUE_FILE_LIMIT) == 0 &&
                parse_league_packet(text, packet).empty())
                packets_.push_back(std::move(packet));
        }
    }

    // The table last attached to the member, 0 for none.
    static std::uint32_t sent_sequence(const FtnAddress& board) {
        std::string sent;
        // A missing or odd record gives 0, which no stored table carries as its sequence, so the
        // member is sent the table again.
        if (dos_read_file(sent_name(board), sent, 64) != 0) return 0;
        std::uint32_t sequence = 0;
        for (char c : sent) {
            if (c == '\n') break;
            // Tested before the multiplication: 400,000,000 may still take one more digit, giving
            // at most 4,000,000,009, which fits in 32 bits.
            if (c < '0' || c > '9' || sequence > 400'000'000) return 0;
            sequence = sequence * 10 + static_cast<std::uint32_t>(c - '0');
        }
        return sequence;
    }

    // Why a well-formed packet is not taken, or "".
    std::string refusal(const LeaguePacket& packet, std::string_view body, std::string_view mac,
                        std::string_view file_name) {
        if (packet.league != config_.league)
            return "of the league \"" + packet.league + "\", not \"" + config_.league + "\"";
        // The member is looked up first because the MAC is checked with its key; name, month and
        // sequence are judged only once the MAC has verified.
        const LeagueMember* m = member(packet.board);
        const std::string address = ftn_format_address(packet.board);
        if (m == nullptr) return "from " + address + ", which is no member of the league";
        // Only the board itself has its key: a member writing another's entries stops here.
        if (!league_mac_verifies(body, mac, m->key))
            return "its MAC does not verify under the key of " + address +
                   " (forged, changed on the way, or signed with another key)";
        // The name a board gives its packet and the name inside must both be that member's.
        if (!file_name.starts_with("tamble-" + league_file_address(packet.board) + "-"))
            return "named " + std::string(file_name) + " but holding the entries of " + address;
        if (packet.board_name != m->name)
            return "from " + address + " as \"" + packet.board_name +
                   "\", but the member list names that board \"" + m->name + "\"";
        if (packet.month != month_)
            return "of the month " + format_league_month(packet.month) + ", not the league's " +
                   format_league_month(month_);
        // Equal is refused too, so the same packet arriving twice counts once: after 8, both 7 and
        // 8 are turned away and 9 is taken.
        if (const LeaguePacket* last = stored(packet.board);
            last != nullptr && packet.sequence <= last->sequence)
            return "sequence " + pc_decimal(packet.sequence) + " from " + address +
                   " is not newer than its last, " + pc_decimal(last->sequence);
        return "";
    }

    bool take(const std::string& path) {
        const std::string file_name = path.substr(path.rfind('/') + 1);
        std::string text, why;
        std::string_view body, mac;
        LeaguePacket packet;
        // `why` carries the first failure down the chain: each later step runs only while it is
        // empty, so refusal() sees only a packet that parsed.
        why = dos_read_file(path, text, LEAGUE_FILE_LIMIT) != 0
                  ? dos_last_error_text()
                  : league_split_signed(text, body, mac);
        if (why.empty()) why = parse_league_packet(body, packet);
        if (why.empty()) why = refusal(packet, body, mac, file_name);
        if (why.empty()) {
            dos_sweep_temporaries(stored_packet_name(packet.board), lock_);
            // Kept before the file is moved aside, so a failed write leaves the signed packet
            // where it is, counted as neither taken nor refused.
            if (dos_replace_file(stored_packet_name(packet.board), body) != 0) {
                log_error("league hub: cannot keep " + path + ": " + dos_last_error_text());
                return false;  // left in the inbound for the next round
            }
        }
        move_aside(path, why.empty() ? "tamble-done" : "tamble-bad");
        if (!why.empty()) {
            ++refused_;
            log_error("league hub: refused " + path + ": " + why);
            return false;
        }
        ++accepted_;
        log_event("league hub: packet " + pc_decimal(packet.sequence) + " of " +
                  ftn_format_address(packet.board) + " taken");
        // A board has one place in packets_: the newer packet overwrites the older, and a further
        // one in this round is measured against it.
        if (LeaguePacket* last = stored(packet.board)) {
            *last = std::move(packet);
        } else {
            packets_.push_back(std::move(packet));
        }
        return true;
    }

    void move_aside(const std::string& path, std::string_view dir) {
        if (ftn_move_aside(path, in_dir(config_.inbound, dir)) != 0)
            log_error("league hub: cannot move " + path + " aside: " + dos_last_error_text());
    }

    // Every member that has not had this table yet gets it; one the mailer is busy with is
    // tried again by the next round.
    void send(const LeagueTable& table) {
        const std::string text = format_league_table(table);
        for (const LeagueMember& m : config_.members) {
            if (sent_sequence(m.board) == table.sequence) continue;
            // The text is the same for all members, the signature is not: each copy is signed with
            // the receiving member's key. A folder for each board keeps copies of the same name
            // apart; table 42 is tamble-league-0000000042.tll in each.
            FtnAttach attach{
                config_.outbound,
                config_.address.zone,
                m.board,
                dos_absolute_path(in_dir(OUT_DIR, league_file_address(m.board))),
                std::string(TABLE_PREFIX) + league_file_sequence(table.sequence) + ".tll",
                league_signed(text, m.key),
                std::string(TABLE_PREFIX),
                config_.busy_wait_ms};
            if (ftn_attach_crash(attach) != 0) {
                const DosFailure& f = dos_last_failure();
                log_error("league hub: table " + pc_decimal(table.sequence) + " not sent to " +
                          ftn_format_address(m.board) + " this round: " + f.operation + " " +
                          f.path + ": " + f.reason);
                continue;
            }
            // Recorded only after the attach succeeded. In the other order, a failed attach would
            // leave the member marked as having a table it was never sent.
            dos_replace_file(sent_name(m.board), pc_decimal(table.sequence) + "\n");
            ++sent_;
        }
    }

    LeagueHubConfig config_;
    RecordLock lock_;
    LeagueMonth month_;
    std::vector<LeaguePacket> packets_;
    int accepted_ = 0, refused_ = 0, sent_ = 0;
};

}  // namespace

int run_league_hub() {
    LeagueHubConfig config;
    if (const std::string why = read_hub_config(config); !why.empty()) {
        error_stream_line("tamble: " + why);
        return EXIT_CONTROL_FILE_INVALID;
    }
    // Set before the first log_event below, and before `config` is moved into the Hub.
    door_log_use(config.log_file);
    if (file_readable_by_others(LEAGUE_HUB_CONTROL_FILE))
        log_event("league hub: " + dos_absolute_path(LEAGUE_HUB_CONTROL_FILE) +
                  " holds the members' keys and users other than its owner may read it; make "
                  "it readable by the hub's user alone (chmod 600)");
    Hub hub(std::move(config));
    // The folders are made and the round is run only under the lock; the destructor of `hub`
    // releases it on each later return.
    if (const int error = hub.lock(); error != 0) return error;
    for (std::string_view folder : {BOARDS_DIR, OUT_DIR}) {
        if (const int error = ftn_make_folder(folder); error != 0) {
            error_stream_line("tamble: cannot make the folder " + dos_absolute_path(folder) + ": " +
                              dos_last_error_text());
            return error;
        }
    }
    return hub.round();
}
