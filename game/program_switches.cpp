/*
 * Scans the command line for the words that replace a normal call, and ends the program when it
 * finds one. A first pass carries out the first such switch in command-line order; a second pass
 * refuses unknown "-" words. Only when neither pass ends the program does control return to the
 * caller, which then starts the door. The helpers marked noreturn, and the plain calls in the
 * passes, depend on end_program not coming back.
 */
#include "game/program_switches.h"

#include <string>

#include "door/control_file.h"
#include "door/exit_codes.h"
#include "game/game_files.h"
#include "game/league_config.h"
#include "game/league_hub.h"
#include "game/version.h"
#include "platform/console/watch_client.h"
#include "platform/dos/dos_files.h"
#include "platform/error_stream.h"
#include "platform/process.h"

namespace {
// A raw string, so line breaks and quotes print as they stand. TAMBLE_GUIDE must be a string
// literal macro, since it is joined to the text at compile time.
constexpr const char* USAGE =
    R"(Usage: tamble [/Ppath | /Dfile | -D file] [/Nnode] [/L | /M | /S] [?]

Tamble is a BBS door: the BBS starts it in the door directory, which holds TAMBLE.CTL,
TAMBLE.CFG (written by tambleset) and the screen files.

  /Ppath     the directory of the BBS's drop file (DOOR.SYS and the others)
  /Dfile, -D file   the drop file itself, under the name the BBS gave it
  /Nnode     the node number
  /L         a local game at the console, without a drop file
  /M         a local maintenance logon (the sysop)
  /S         read DORINFOn.DEF whatever TAMBLE.CTL says
  node       a plain number: the node of a local logon
  ?  or  /?  the sysop's hot keys
  -h, --help this text;  --version  the version
  --bulletins DIR   writes the score bulletins (TOP10 and BUSTERS .ANS .ASC .HTM) into DIR
                    from the door directory's score files, and ends
  --watch NODE      run in the door directory on the sysop's terminal: attaches to the console
                    of the remote call on NODE (its screen, and the sysop's keys); Ctrl-] detaches
  --watch           lists the nodes serving calls here (node, caller, minutes left, since when)
  --nodes           the same list for scripts: one line per node, fields separated by tabs
  --league          a league board's exchange with its hub (the mailer's or cron's event): the
                    league tables in the inbound taken, the board's packet sent, and the end
  --league-hub      one round of a league hub, in the hub's directory (LEAGUE.CTL)

League keywords of TAMBLE.CTL (LEAGUEBOARD and LEAGUEBUSYWAIT may be left out; docs/LEAGUE.md):
  LEAGUE name, LEAGUEADDRESS zone:net/node, LEAGUEBOARD name (default BBSNAME),
  LEAGUEHUB zone:net/node, LEAGUEINBOUND dir (the mailer's secure inbound),
  LEAGUEOUTBOUND dir (the mailer's outbound of this board's zone),
  LEAGUEKEY key (the secret this board shares with the hub alone: 16 to 128 printable
  characters, no blank; keep TAMBLE.CTL readable by the door's user alone, chmod 600),
  LEAGUEBUSYWAIT seconds (how long --league waits for a mailer busy with the hub; 30)

Environment:
  TAMBLE_COM1 .. TAMBLE_COM4   the line behind each port: stdio (default), fd:N[,telnet],
                               tty:/dev/ttyS0, listen:[HOST:]PORT, connect:HOST:PORT[,telnet],
                               none
  TAMBLE_CONSOLE               auto (default), off, sysop, or a terminal device for the sysop
                               (a remote call's console is watched, never guessed: auto opens
                               none, and off offers none to watch either)
  TAMBLE_SPEAKER               off (default) or wav:FILE
  TAMBLE_CLOCK_RATE, TAMBLE_CLOCK_START   a faster or shifted clock, for tests and demos

The sysop's guide, with TAMBLE.CTL, the lines, the log TAMBLE.LOG and the exit codes:
  )" TAMBLE_GUIDE "\n";

// A Linux switch: "-" and a letter or a second "-". A "-" before a digit is a number (a node).
bool is_linux_switch(const std::string& word) {
    // A lone "-" is too short to be a switch. "-5" passes as a number, while "-x" and "--x" count
    // as switches.
    if (word.size() < 2 || word[0] != '-') return false;
    return !(word[1] >= '0' && word[1] <= '9');
}

// The door kits' "-D file" (or "-Dfile"), which the command line reads as /D.
bool is_drop_file_switch(const std::string& word) {
    return word.size() >= 2 && word[0] == '-' && (word[1] == 'D' || word[1] == 'd');
}
// --bulletins DIR: the bulletins from the score files of the current directory, then the end.
[[noreturn]] void write_bulletins_and_end(int switch_index) {
    // The index is that of the switch itself, so being equal to the count means that no word
    // follows it.
    if (switch_index >= param_count()) {
        error_stream_line("tamble: --bulletins needs the directory to write them in");
        end_program(EXIT_USAGE);
    }
    const std::string dir = param_str(switch_index + 1);
    const int error = write_score_bulletins_now(dir);
    // Success alone is reported here; any other result goes out unchanged as the exit status.
    if (error == 0) {
        write_standard_output("tamble: score bulletins written in " + dos_absolute_path(dir) +
                              "\n");
    }
    end_program(error);
}

bool is_node_number(const std::string& word) {
    // The order of the tests matters: at most five characters, all digits, keep std::stoul from
    // throwing or overflowing. "00007" is node 7; "0", "65536" and the six-character "000001" are
    // refused.
    return !word.empty() && word.size() <= 5 &&
           word.find_first_not_of("0123456789") == std::string::npos && std::stoul(word) > 0 &&
           std::stoul(word) <= 65535;
}

// --watch NODE attaches; --watch alone lists the nodes, as --nodes does for scripts.
[[noreturn]] void watch_and_end(int switch_index) {
    // With no word after the switch the nodes are listed; false asks for the form meant for
    // people, true in --nodes for the one meant for scripts.
    if (switch_index >= param_count())
        end_program(watch_list_nodes(false) ? EXIT_NORMAL : EXIT_WATCH_FAILED);
    const std::string node = param_str(switch_index + 1);
    if (!is_node_number(node)) {
        error_stream_line("tamble: --watch takes a node number (1 to 65535), not " + node);
        end_program(EXIT_USAGE);
    }
    // The cast loses nothing, as the number has been held to 1..65535 above.
    end_program(watch_attach(static_cast<unsigned>(std::stoul(node))) ? EXIT_NORMAL
                                                                      : EXIT_WATCH_FAILED);
}

// --league: the board's side of one league round, then the end.
[[noreturn]] void exchange_with_league_and_end() {
    // The league keywords are installed before TAMBLE.CTL is read and finished after it;
    // league_board is asked whether the board has joined only once all three steps are done.
    league_keywords_install();
    read_control_file("TAMBLE.CTL");
    league_keywords_finish("TAMBLE.CTL");
    if (!league_board.joined()) {
        error_stream_line(
            "tamble: TAMBLE.CTL does not make this board a league member (LEAGUE, LEAGUEADDRESS, "
            "LEAGUEHUB, LEAGUEKEY, LEAGUEINBOUND and LEAGUEOUTBOUND; the log says what is wrong)");
        end_program(EXIT_CONTROL_FILE_INVALID);
    }
    // The number taken does not affect the exit status: a round that takes no table prints 0 and
    // still ends normally.
    const int taken = league_exchange_now();
    write_standard_output("tamble: league: " + std::to_string(taken) +
                          " league table(s) taken, the board's packet handed to the mailer\n");
    end_program(EXIT_NORMAL);
}
}  // namespace

void handle_program_switches() {
    // This pass runs over the whole line before any word is refused, so "-x --help" prints the
    // help instead of complaining about -x.
    for (int i = 1; i <= param_count(); ++i) {
        const std::string word = param_str(i);
        if (word == "--help" || word == "-h") {
            write_standard_output(USAGE);
            end_program(EXIT_NORMAL);
        }
        if (word == "--version") {
            write_standard_output("tamble " + std::string(TAMBLE_VERSION) + "\n");
            end_program(EXIT_NORMAL);
        }
        // The call does not return, so the word after the switch is used as its value and never
        // reaches the unknown-switch test below.
        if (word == "--bulletins") write_bulletins_and_end(i);
        if (word == "--watch") watch_and_end(i);
        if (word == "--nodes")
            end_program(watch_list_nodes(true) ? EXIT_NORMAL : EXIT_WATCH_FAILED);
        if (word == "--league") exchange_with_league_and_end();
        // The hub's round supplies the exit status itself.
        if (word == "--league-hub") end_program(run_league_hub());
    }
    // Words without a leading "-", such as "/N3", "?" or a plain node number, fall through this
    // pass and are left to the door's own command line.
    for (int i = 1; i <= param_count(); ++i) {
        const std::string word = param_str(i);
        if (is_drop_file_switch(word)) {
            // A bare -D takes two words, "-Dfile" one. Without the skip a path beginning with "-"
            // would be refused as a switch. When -D is the last word, the index simply passes the
            // count and the loop ends.
            if (word.size() == 2) ++i;  // the path is the next word, whatever it starts with
            continue;
        }
        if (!is_linux_switch(word)) continue;
        error_stream_line("tamble: unknown switch " + word + " (tamble --help lists the switches)");
        end_program(EXIT_USAGE);
    }
}
