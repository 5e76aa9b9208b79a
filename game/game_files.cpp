#include "game/game_files.h"

#include "door/door_info.h"
#include "door/door_log.h"
#include "door/session_end.h"
#include "door/terminal.h"
#include "game/game_file_format.h"
#include "game/game_file_rules.h"
#include "game/game_session.h"
#include "game/league_board.h"
#include "game/league_config.h"
#include "game/score_bulletins.h"
#include "platform/clock.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/io_error.h"
#include "platform/dos/record_lock.h"
#include "platform/error_stream.h"
#include "platform/pc_colours.h"
#include "platform/pc_text.h"
#include "platform/process.h"
#include "platform/speaker.h"

namespace {

constexpr std::string_view SETTINGS_FILE = "TAMBLE.CFG";
constexpr std::string_view MONTH_FILE = "TAMBLE.TIM";
constexpr std::string_view PLAYER_FILE = "TAMBLE.USR";
constexpr std::string_view TOP_TEN_FILE = "TOP10.DAT";
constexpr std::string_view WINNER_FILE = "TAMBLE.WIN";
// Every node of the door directory takes this lock around each change of a shared game file.
constexpr std::string_view LOCK_FILE = "TAMBLE.LCK";
// A node holds the lock for the milliseconds of one file's read and replacement; a node still
// waiting after this long has met a holder that hangs (a stalled NFS server), not a busy one.
constexpr std::int64_t LOCK_WAIT_MS = 30'000;

constexpr std::string_view FILES_BUSY_TEXT =
    "\r\n\r\nThe game files are held up on this BBS, so the game cannot go on. Please try "
    "again later.\r\n";

// The largest game file, a full TAMBLE.USR, is some 21 KB (300 entries of a 30-character name
// and three numbers); a file fifty times that is no game file, and is not read into memory.
constexpr std::size_t GAME_FILE_LIMIT = 1 << 20;

// Any failure ends the program with the DOS error number, a file's failure told as an error first
// (the lock tells its own); the file on disk stays as it was, since every game file is replaced
// whole or not at all.
void fail_on(int error) {
    if (error == 0) return;
    if (!dos_last_failure().path.empty()) report_io_failure();
    // The lock's own line tells the sysop; the caller, whose call would simply end, is told why.
    if (error == dos_error::LOCK_VIOLATION) door_write(FILES_BUSY_TEXT);
    io_fail(error);
}

// A malformed number is the file's failure as much as an unreadable one.
int parsed(std::string_view name, int error) {
    if (error == 0) return error;
    return dos_record_failure({dos_resolve(name), "read", "invalid numeric format"}, error);
}

// The door directory's lock, from take() to the end of its scope.
class DirectoryLock {
  public:
    DirectoryLock() = default;
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    ~DirectoryLock() { record_lock_release(lock_); }
    int take() { return record_lock_take(LOCK_FILE, LOCK_WAIT_MS, lock_); }
    const RecordLock& held() const { return lock_; }

  private:
    RecordLock lock_;
};

// Any failure ends the program with the DOS error number; the file on disk stays as it was, since
// every game file is replaced whole or not at all.
std::string read_or_fail(std::string_view name) {
    std::string contents;
    fail_on(dos_read_file(name, contents, GAME_FILE_LIMIT));
    return contents;
}

// A replacement under the lock, which also clears away what killed replacements left.
int write_locked(std::string_view name, std::string_view contents, const DirectoryLock& lock) {
    dos_sweep_temporaries(name, lock.held());
    return dos_replace_file(name, contents);
}

// The list in the file as it is now; a file that a reset (the configuration utility's) has
// removed since the start-up reads as `missing`.
template <typename List>
int read_list(std::string_view name, int (*parse)(std::string_view, List&), const List& missing,
              List& list) {
    std::string contents;
    const int error = dos_read_file(name, contents, GAME_FILE_LIMIT);
    list = missing;
    if (error == dos_error::FILE_NOT_FOUND) return dos_error::NONE;
    if (error != 0) return error;
    return parsed(name, parse(contents, list));
}

// A change of a shared game file, with the lock held: the file as it is now, this session's change
// by the file's own rule, the atomic replacement; `result` (the list in memory) then holds the
// merged list, other nodes' entries included.
template <typename List, typename Change>
int update_locked(const DirectoryLock& lock, std::string_view name,
                  int (*parse)(std::string_view, List&), std::string (*format)(const List&),
                  const List& missing, Change change, List& result) {
    List list;
    if (const int error = read_list(name, parse, missing, list); error != 0) return error;
    change(list);
    if (const int error = write_locked(name, format(list), lock); error != 0) return error;
    result = list;
    return dos_error::NONE;
}

int commit_players() {
    const PlayerRecord caller{session.player_name, session.today_weekday, session.today_day,
                              session.plays_today};
    DirectoryLock lock;
    if (const int error = lock.take(); error != 0) return error;
    return update_locked(
        lock, PLAYER_FILE, parse_players, format_players, default_players(),
        [&](PlayerList& players) { record_player(players, caller); }, session.players);
}

// The score bulletins follow every change of the scores, under the same lock, so that nodes never
// write them over each other. They are the sysop's extra: a failure is logged, and the call goes
// on.
void refresh_top_ten_bulletins(const DirectoryLock& lock, const TopTenList& top_ten) {
    if (door_info.bulletin_dir.empty()) return;
    const BulletinResult result = write_top_ten_bulletins(
        door_info.bulletin_dir, top_ten, top_ten_title(session.today_month, session.today_year),
        lock.held());
    if (result.error != 0) log_error(result.message);
}

void refresh_limit_buster_bulletins(const DirectoryLock& lock, const WinnerList& winners) {
    if (door_info.bulletin_dir.empty()) return;
    const BulletinResult result =
        write_limit_buster_bulletins(door_info.bulletin_dir, winners, lock.held());
    if (result.error != 0) log_error(result.message);
}

struct StoredMonth {
    bool present = false;
    std::int32_t month = 0;
};

StoredMonth read_month();

// A league board's packet follows every change of its scores, under the same lock, with the
// files as they are now (another node's change included). Without a league nothing is read. In a
// call nothing is awaited under the lock: a mailer busy with the hub gets the packet next time.
// False only when that mailer was busy.
bool refresh_league(const DirectoryLock& lock, bool always, bool log_busy = true) {
    if (!league_board.joined()) return true;
    TopTenList top_ten;
    WinnerList winners;
    if (read_list(TOP_TEN_FILE, parse_top_ten, default_top_ten(), top_ten) != 0 ||
        read_list(WINNER_FILE, parse_winners, default_winners(" N/A"), winners) != 0) {
        log_event("league: no packet: " + dos_last_error_text());
        return true;
    }
    const StoredMonth stored = read_month();
    const bool this_month = stored.present && stored.month == clock_date().month;
    return league_send_packet(lock.held(), top_ten, winners, this_month, always, log_busy) !=
           dos_error::LOCK_VIOLATION;
}

// The top ten and the limit busters change only in these two, each under the lock: whatever must
// follow a change of the scores belongs at their end, while the lock still stands.
int commit_top_ten() {
    DirectoryLock lock;
    if (const int error = lock.take(); error != 0) return error;
    const int error = update_locked(
        lock, TOP_TEN_FILE, parse_top_ten, format_top_ten, default_top_ten(),
        [](TopTenList& top_ten) { enter_top_ten(top_ten, session.player_name, session.bankroll); },
        session.top_ten);
    if (error == dos_error::NONE) {
        refresh_top_ten_bulletins(lock, session.top_ten);
        refresh_league(lock, false);
    }
    return error;
}

int commit_limit_buster() {
    const WinnerEntry newest{session.player_name, session.bankroll,
                             pc_cut(session.date_text, WINNER_DATE_LENGTH)};
    DirectoryLock lock;
    if (const int error = lock.take(); error != 0) return error;
    const int error = update_locked(
        lock, WINNER_FILE, parse_winners, format_winners, default_winners(" N/A"),
        [&](WinnerList& winners) { push_limit_buster(winners, newest); }, session.winners);
    if (error == dos_error::NONE) {
        refresh_limit_buster_bulletins(lock, session.winners);
        refresh_league(lock, false);
    }
    return error;
}

// Only the first node creates a missing file: under the lock it may turn out that another node
// has just done so, and then its file stays.
void create_if_missing(std::string_view name, std::string_view contents) {
    DirectoryLock lock;
    fail_on(lock.take());
    if (!file_exists(name)) fail_on(write_locked(name, contents, lock));
}

// The monthly reset puts a score file back to its defaults in one atomic replacement rather
// than deleting it for the start-up to create again: a node starting at the same moment then
// never finds the file gone between its own creating and reading it.
void reset_if_present(std::string_view name, std::string_view defaults, const DirectoryLock& lock) {
    if (file_exists(name)) fail_on(write_locked(name, defaults, lock));
}

StoredMonth read_month() {
    StoredMonth stored;
    stored.present = file_exists(MONTH_FILE);
    if (stored.present)
        fail_on(parsed(MONTH_FILE, parse_month(read_or_fail(MONTH_FILE), stored.month)));
    return stored;
}

void show_reset_notice() {
    door_fore(pc_colour::WHITE);
    door_write(std::string(1, pc_char(254)));
    door_fore(pc_colour::LIGHT_BLUE);
    door_write(" Resetting game for new month. . .");
    clock_pause(1000);
}

}  // namespace

void load_settings() {
    if (!file_exists(SETTINGS_FILE)) {
        // The caller is only told to inform the sysop: the sysop reads the cause in the log.
        set_session_refused("TAMBLE.CFG missing");
        log_error("cannot read " + dos_absolute_path(SETTINGS_FILE) +
                  ": no such file; tambleset writes it");
        door_clear_screen();
        error_beep();
        door_fore(pc_colour::LIGHT_RED);
        door_writeln("TAMBLE.CFG missing!  Inform Sysop!");
        clock_pause(2000);
        end_program(0);
    }
    fail_on(parsed(SETTINGS_FILE, parse_settings(read_or_fail(SETTINGS_FILE), session.settings)));
}

void check_month() {
    const std::int32_t month = session.today_month;
    // Looked at without the lock first: in a month already reset the start-up writes nothing.
    StoredMonth stored = read_month();
    if (month_reset(stored.present, stored.month, month) == MonthReset::none) return;
    show_reset_notice();
    DirectoryLock lock;
    fail_on(lock.take());
    // Another node starting at the same moment may have reset since: the rule again, on the month
    // file as it is now, so that the reset happens once and never wipes what that node wrote.
    stored = read_month();
    const MonthReset reset = month_reset(stored.present, stored.month, month);
    if (reset == MonthReset::none) return;
    reset_if_present(TOP_TEN_FILE, format_top_ten(default_top_ten()), lock);
    refresh_top_ten_bulletins(lock, default_top_ten());
    if (reset == MonthReset::new_month)
        reset_if_present(PLAYER_FILE, format_players(default_players()), lock);
    // The month last: a reset cut short by a kill is then made again by the next node.
    fail_on(write_locked(MONTH_FILE, format_month(month), lock));
    refresh_league(lock, false);
}

void create_player_file() {
    session.players = default_players();
    create_if_missing(PLAYER_FILE, format_players(session.players));
}

void load_players() {
    fail_on(parsed(PLAYER_FILE, parse_players(read_or_fail(PLAYER_FILE), session.players)));
}

void save_players() {
    fail_on(commit_players());
}

void create_top_ten_file() {
    create_if_missing(TOP_TEN_FILE, format_top_ten(default_top_ten()));
}

void load_top_ten() {
    fail_on(parsed(TOP_TEN_FILE, parse_top_ten(read_or_fail(TOP_TEN_FILE), session.top_ten)));
}

void save_top_ten() {
    fail_on(commit_top_ten());
}

void load_winners() {
    session.winners = default_winners("  N/A");
    if (file_exists(WINNER_FILE)) {
        fail_on(parsed(WINNER_FILE, parse_winners(read_or_fail(WINNER_FILE), session.winners)));
    } else {
        create_if_missing(WINNER_FILE, format_winners(default_winners(" N/A")));
    }
}

void save_winners() {
    fail_on(commit_limit_buster());
}

void record_session_silently(bool top_ten_too) {
    int error = top_ten_too ? commit_top_ten() : dos_error::NONE;
    if (error == dos_error::NONE) error = commit_players();
    if (error != dos_error::NONE) set_exit_code(error);
}

void error_beep() {
    speaker_tone(800);
    clock_pause(150);
    speaker_tone(600);
    clock_pause(100);
    speaker_off();
}

// The month of the last reset, as the high-score screen reads it.
std::int32_t read_stored_month() {
    std::int32_t month = 0;
    fail_on(parsed(MONTH_FILE, parse_month(read_or_fail(MONTH_FILE), month)));
    return month;
}

int write_score_bulletins_now(std::string_view dir) {
    DirectoryLock lock;
    if (const int error = lock.take(); error != 0) io_fail(error);  // no caller to tell
    TopTenList top_ten;
    fail_on(read_list(TOP_TEN_FILE, parse_top_ten, default_top_ten(), top_ten));
    WinnerList winners;
    fail_on(read_list(WINNER_FILE, parse_winners, default_winners(" N/A"), winners));
    // The month of the top ten, as its screen shows it; before the first call, this month.
    const ClockDate today = clock_date();
    const StoredMonth stored = read_month();
    const std::int32_t month = stored.present ? stored.month : today.month;
    for (const BulletinResult& result :
         {write_top_ten_bulletins(dir, top_ten, top_ten_title(month, today.year), lock.held()),
          write_limit_buster_bulletins(dir, winners, lock.held())}) {
        if (result.error != dos_error::NONE) {
            error_stream_line("tamble: " + result.message);
            return result.error;
        }
    }
    return dos_error::NONE;
}

void league_start_up() {
    if (!league_board.joined()) return;
    DirectoryLock lock;
    if (lock.take() != dos_error::NONE) return;
    league_import(lock.held());
    // A packet that a busy mailer could not take at the last change goes now.
    refresh_league(lock, false);
}

int league_exchange_now() {
    constexpr std::int64_t RETRY_MS = 1000;
    int taken = 0;
    const std::int64_t deadline = clock_now_ms() + league_board.busy_wait_ms;
    for (bool first = true;; first = false) {
        // A mailer in a session with the hub is waited out without the lock, which the nodes'
        // calls need meanwhile.
        {
            DirectoryLock lock;
            fail_on(lock.take());
            if (first) taken = league_import(lock.held());
            if (refresh_league(lock, true, clock_now_ms() >= deadline)) return taken;
        }
        if (clock_now_ms() >= deadline) return taken;
        clock_pause(RETRY_MS);
    }
}
