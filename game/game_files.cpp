#include "game/game_files.h"

#include "door/door_log.h"
#include "door/terminal.h"
#include "game/game_file_format.h"
#include "game/session.h"
#include "platform/clock.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/io_error.h"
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

// The largest game file, a full TAMBLE.USR, is some 21 KB (300 entries of a 30-character name
// and three numbers); a file fifty times that is no game file, and is not read into memory.
constexpr std::size_t GAME_FILE_LIMIT = 1 << 20;

// Any failure ends the program with the DOS error number, told as an error first; the file
// on disk stays as it was, since every game file is replaced whole or not at all.
void fail_on(int error) {
    report_io_failure();
    io_fail(error);
}

std::string read_or_fail(std::string_view name) {
    std::string contents;
    if (const int error = dos_read_file(name, contents, GAME_FILE_LIMIT); error != 0)
        fail_on(error);
    return contents;
}

void write_or_fail(std::string_view name, std::string_view contents) {
    if (const int error = dos_replace_file(name, contents); error != 0) fail_on(error);
}

// The monthly reset puts a score file back to its defaults in one atomic replacement rather
// than deleting it for the start-up to create again: a node starting at the same moment then
// never finds the file gone between its own creating and reading it.
void reset_if_present(std::string_view name, std::string_view defaults) {
    if (file_exists(name)) write_or_fail(name, defaults);
}

void check_parse(std::string_view name, int error) {
    if (error == 0) return;
    report_io_failure({dos_resolve(name), "read", "invalid numeric format"});
    io_fail(error);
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
        door_clear_screen();
        error_beep();
        door_fore(pc_colour::LIGHT_RED);
        door_writeln("TAMBLE.CFG missing!  Inform Sysop!");
        clock_pause(2000);
        end_program(0);
    }
    check_parse(SETTINGS_FILE, parse_settings(read_or_fail(SETTINGS_FILE), session.settings));
}

void check_month() {
    const std::int32_t month = session.today_month;
    if (file_exists(MONTH_FILE)) {
        std::int32_t stored = 0;
        check_parse(MONTH_FILE, parse_month(read_or_fail(MONTH_FILE), stored));
        if (stored == month) return;
        show_reset_notice();
        write_or_fail(MONTH_FILE, format_month(month));
        reset_if_present(TOP_TEN_FILE, format_top_ten(default_top_ten()));
        reset_if_present(PLAYER_FILE, format_players(default_players()));
    } else {
        // A reset by the configuration utility leaves no month behind; the player file stays.
        show_reset_notice();
        write_or_fail(MONTH_FILE, format_month(month));
        reset_if_present(TOP_TEN_FILE, format_top_ten(default_top_ten()));
    }
}

void create_player_file() {
    session.players = default_players();
    write_or_fail(PLAYER_FILE, format_players(session.players));
}

void load_players() {
    check_parse(PLAYER_FILE, parse_players(read_or_fail(PLAYER_FILE), session.players));
}

void save_players() {
    PlayerList& players = session.players;
    bool found = false;
    for (std::size_t i = 1; i <= PLAYER_COUNT; ++i) {
        if (players[i].name != session.player_name) continue;
        players[i].weekday = session.today_weekday;
        players[i].day = session.today_day;
        players[i].plays = session.plays_today;
        found = true;
    }
    // Entry 300 is empty while the file has room, else the smallest name, which makes way.
    if (!found)
        players[PLAYER_COUNT] = PlayerRecord{session.player_name, session.today_weekday,
                                             session.today_day, session.plays_today};
    sort_players(players);
    write_or_fail(PLAYER_FILE, format_players(players));
}

void create_top_ten_file() {
    write_or_fail(TOP_TEN_FILE, format_top_ten(default_top_ten()));
}

void load_top_ten() {
    check_parse(TOP_TEN_FILE, parse_top_ten(read_or_fail(TOP_TEN_FILE), session.top_ten));
}

void save_top_ten() {
    write_or_fail(TOP_TEN_FILE, format_top_ten(session.top_ten));
}

void load_winners() {
    session.winners = default_winners("  N/A");
    if (file_exists(WINNER_FILE)) {
        check_parse(WINNER_FILE, parse_winners(read_or_fail(WINNER_FILE), session.winners));
    } else {
        write_or_fail(WINNER_FILE, format_winners(default_winners(" N/A")));
    }
}

void save_winners() {
    write_or_fail(WINNER_FILE, format_winners(session.winners));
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
    check_parse(MONTH_FILE, parse_month(read_or_fail(MONTH_FILE), month));
    return month;
}
