/*
 * Runs the game from the door's start to the menu loop. run_game opens the door, turns away
 * callers who cannot play, then has start_session fill the shared session record before main_menu
 * hands control to play, scores, instructions or the exit. The order inside start_session matters:
 * settings and date come first, the files are made before they are loaded, and the exit record is
 * armed last.
 */
#include "game/session.h"

#include "door/display_file.h"
#include "door/door_info.h"
#include "door/door_start.h"
#include "door/session_end.h"
#include "door/terminal.h"
#include "game/betting_round.h"
#include "game/board.h"
#include "game/game_files.h"
#include "game/league_config.h"
#include "game/message_bar.h"
#include "game/score_screens.h"
#include "game/version.h"
#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/dos/dos_files.h"
#include "platform/pc_colours.h"
#include "platform/pc_text.h"
#include "platform/process.h"

namespace {

// A caller's name goes into line-based files and onto other callers' screens: control characters
// would break the files' layout or reach a terminal as commands, so they become ".".
std::string name_part(std::string_view raw) {
    // Cut first, then cleaned in place. The first character keeps its case and the others are
    // lowered: "JOHN" becomes "John", but "jOHN" becomes "john".
    std::string part = pc_cut(raw, PLAYER_NAME_LENGTH);
    for (std::size_t i = 0; i < part.size(); ++i) {
        const std::uint8_t code = pc_code(part[i]);
        if (code < 32 || code == ascii::DEL) {
            part[i] = '.';
        } else if (i > 0) {
            part[i] = pc_downcase(part[i]);
        }
    }
    return part;
}

// Ends the program after a three second pause that leaves time to read the lines. It is used
// before start_session has armed the exit record, so a refused caller leaves no record of play.
void refuse(std::string_view reason, std::initializer_list<std::string_view> lines) {
    set_session_refused(reason);
    door_clear_screen();
    door_fore(pc_colour::LIGHT_GREY);
    for (std::string_view line : lines)
        door_writeln(line);
    clock_pause(3000);
    end_program(0);
}

}  // namespace

void read_today() {
    const ClockDate today = clock_date();
    session.today_year = today.year;
    session.today_month = today.month;
    session.today_day = today.day;
    session.today_weekday = today.weekday;
}

void make_player_name() {
    // The joined name is cut again to the same length, so a long first name can push out part or
    // all of the last. This exact text is what start_session looks for in the player file and the
    // top ten; building it differently would lose callers their entries.
    session.player_name =
        pc_cut(name_part(door_info.user_first_name) + " " + name_part(door_info.user_last_name),
               PLAYER_NAME_LENGTH);
}

void show_instructions() {
    for (std::string_view file : {"TAMBLE1.DOC", "TAMBLE2.DOC"}) {
        door_clear_screen();
        door_fore(pc_colour::YELLOW);
        door_show_file(file);
        press_any_key();
    }
}

void main_menu() {
    // The loop has no exit of its own: it is left when end_session ends the program. Each pass
    // resets the card position and the tallies, so nothing of them carries over from the last
    // game.
    for (;;) {
        session.card_column = 20;
        session.card_row = 12;
        session.correct = 0;
        session.wrong = 0;
        door_clear_screen();
        draw_board();
        clear_message_line();
        door_goto(1, MESSAGE_ROW);
        door_back(pc_colour::BLUE);
        door_fore(pc_colour::LIGHT_CYAN);
        constexpr std::string_view PROMPT = "[ ]lay Game, [ ]cores, [ ]nstructions, or [";
        door_writeln(PROMPT);
        // One letter for each bracket of PROMPT, in order; a choice added to the text needs its
        // letter here and its case below.
        write_prompt_keys(PROMPT, "PSIQ", "]uit: ");
        const char key = pc_upcase(door_read_key());
        door_back(pc_colour::BLACK);
        switch (key) {
            case 'P':
                play_game();
                break;
            case 'I':
                show_instructions();
                break;
            // No break is needed, as end_session is declared noreturn and control cannot reach the
            // scores below.
            case 'Q':
                end_session();
            case 'S':
                show_scores();
                break;
            default:
                break;  // the next pass redraws the whole board
        }
    }
}

void start_session() {
    // First, because the starting cash and the bonus card values below are copied from the
    // settings.
    load_settings();
    read_today();
    check_month();
    league_start_up();
    if (!file_exists("TAMBLE.USR")) create_player_file();
    make_player_name();
    session.date_text = pc_decimal(session.today_month) + "-" + pc_decimal(session.today_day) +
                        "-" + pc_decimal(session.today_year);
    session.year_text = pc_decimal(session.today_year);
    // Stays 0 unless the player file shows plays for today further down.
    session.plays_today = 0;
    session.bankroll = session.settings.starting_cash;
    session.bet = 0;
    session.guesses = 0;
    session.previous_card = session.current_card = session.replacement_card = 0;
    session.card_change_used = false;
    session.bonus_total = 0;
    session.bonus_values = session.settings.bonus_card_values;
    terminal.door_name = game_title();
    load_winners();
    // Made when missing, so that load_top_ten below finds a file.
    if (!file_exists("TOP10.DAT")) create_top_ten_file();
    door_clear_screen();
    door_show_file("TBLOGO.ANS");
    read_today();
    load_players();
    // Records count from 1, and the first one with the caller's name decides; later ones are not
    // looked at.
    for (int i = 1; i <= PLAYER_COUNT; ++i) {
        const PlayerRecord& player = session.players[static_cast<std::size_t>(i)];
        if (player.name == session.player_name) {
            // Weekday and day must both match today's; otherwise the stored plays are left aside
            // and the count stays 0.
            if (player.weekday == session.today_weekday && player.day == session.today_day)
                session.plays_today = player.plays;
            break;
        }
    }
    load_top_ten();
    for (int i = 1; i <= TOP_TEN_COUNT; ++i) {
        const TopTenEntry& entry = session.top_ten[static_cast<std::size_t>(i)];
        if (entry.name == session.player_name) {
            // An amount of 0 does not carry over: with starting cash of 1000, an entry of 2500
            // gives a bankroll of 2500, an entry of 0 gives 1000.
            if (entry.amount != 0) session.bankroll = entry.amount;
            break;
        }
    }
    // Must come after the plays are loaded, since it keeps them as the starting count: 3 loaded
    // and 5 at the end are told as 2 games for this session.
    session_record_from_now_on();
}

void run_game() {
    terminal.door_name = game_title();  // already for the title block of door_start
    // The keywords go in before door_start is given the control file, and are finished with the
    // same file after it.
    league_keywords_install();
    door_start("TAMBLE.CTL");
    league_keywords_finish("TAMBLE.CTL");
    terminal.more_enabled = false;
    // Both refusals wait until the door has started, because they write to the caller's screen and
    // the second needs door_info.
    if (param_count() == 0)
        refuse("no parameters given", {"No Parameters Specified, Notify SysOp!"});
    if (door_info.graphics < 3)
        refuse("the caller's terminal has no ANSI colour",
               {"Sorry, you need ANSI Color and Graphics for this Game.", "",
                "Returning to the BBS. . ."});
    start_session();
    door_fore(pc_colour::WHITE);
    door_goto(1, 22);
    door_write("Would you like Instructions? (y/N): ");
    const char answer = door_read_key();
    // Any other key, Enter included, counts as no.
    if (answer == 'Y' || answer == 'y') show_instructions();
    main_menu();
    end_program(0);
}
