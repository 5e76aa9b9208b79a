/*
 * Fills door_info for a run started at the console, where no drop file describes the caller. The
 * logons differ in where the name comes from: fixed words, a typed answer, or the sysop's
 * configured name. The sysop's names must already be in door_info, since the prompt shows them and
 * a blank answer copies them. A prompt left unanswered past the inactivity limit ends the program
 * instead of returning.
 */
#include "door/logons.h"

#include "door/console_box.h"
#include "door/door_info.h"
#include "door/door_log.h"
#include "door/exit_codes.h"
#include "door/number_rule.h"
#include "door/session_end.h"
#include "platform/console/console.h"
#include "platform/console/screen.h"
#include "platform/pc_text.h"
#include "platform/process.h"

namespace {

constexpr std::int16_t LOGON_MINUTES = 120;
constexpr std::uint8_t LOGON_GRAPHICS = 3;
constexpr std::uint16_t LOGON_ACCESS_LEVEL = 255;
constexpr std::size_t CONSOLE_LINE_LENGTH = 255;

// Blanks inside the sysop's last name are kept here, while a typed last name loses them.
void take_sysop_name() {
    door_info.user_first_name = door_field(pc_upper(door_info.sysop_first_name), USER_NAME_LENGTH);
    door_info.user_last_name = door_field(pc_upper(door_info.sysop_last_name), USER_NAME_LENGTH);
}

void set_logon_rights() {
    door_info.local_mode = true;
    door_info.graphics = LOGON_GRAPHICS;
    door_info.time_left = LOGON_MINUTES;
    door_info.access_level = LOGON_ACCESS_LEVEL;
}

// The sysop's answer at the console; nobody answering within the inactivity limit ends the run as
// the key wait's time-out does.
std::string read_console_answer() {
    screen_write(">");
    // A limit of 5 minutes gives 300000 ms; a limit of 0 is passed as -1, not as a wait of 0 ms.
    const std::int64_t idle_ms =
        door_info.idle_minutes == 0 ? -1 : std::int64_t{door_info.idle_minutes} * 60 * 1000;
    const std::optional<std::string> answer =
        console_read_line_within(CONSOLE_LINE_LENGTH, idle_ms);
    // An empty line is an answer too and is returned as ""; only a missing value goes on to the
    // time-out.
    if (answer) return *answer;
    screen_writeln("");
    screen_writeln("(*** Inactivity time-out ***)");
    log_event("local logon: no answer within " + pc_decimal(door_info.idle_minutes) +
              (door_info.idle_minutes == 1 ? " minute" : " minutes"));
    set_session_end(SessionEnd::idle_time_out);
    end_program(EXIT_NORMAL);
}

}  // namespace

// Unlike the other two logons, this one leaves the access level as it was.
void maint_logon() {
    door_info.local_mode = true;
    door_info.user_first_name = "SYSTEM";
    door_info.user_last_name = "MAINT";
    door_info.time_left = LOGON_MINUTES;
    door_info.graphics = LOGON_GRAPHICS;
}

void local_logon() {
    // A switch such as /L reads as 0, and a negative number is no node either.
    const std::int16_t node = number_i16(param_str(1));
    // Without a positive number the node already in door_info stands. The low 8 bits are kept, so
    // 300 gives node 44.
    if (node > 0) door_info.node = static_cast<std::uint8_t>(node & 0xFF);
    door_info.local_mode = true;
    write_console_box("          Local Logon          ");
    screen_writeln("Please enter your name below (or leave blank for " +
                   door_info.sysop_first_name + " " + door_info.sysop_last_name + "):");
    const std::string answer = read_console_answer();
    if (answer.empty()) {
        take_sysop_name();
    } else {
        std::string first, last;
        // "john van dyke" gives JOHN and VANDYKE. Without a blank the whole answer is the first
        // name, and the last name is asked for below.
        const std::size_t blank = answer.find(' ');
        first = pc_upper(answer.substr(0, blank));
        if (blank != std::string::npos) {
            for (char c : answer.substr(blank + 1)) {
                if (c != ' ') last.push_back(pc_upcase(c));
            }
        }
        door_info.user_first_name = door_field(first, USER_NAME_LENGTH);
        door_info.user_last_name = door_field(last, USER_NAME_LENGTH);
        if (door_info.user_last_name.empty()) {
            screen_writeln("Please enter your last name:");
            // This second question has the full inactivity limit again. A blank answer is accepted
            // and leaves the last name empty.
            door_info.user_last_name =
                door_field(pc_upper(read_console_answer()), USER_NAME_LENGTH);
        }
    }
    set_logon_rights();
}

void sysop_logon() {
    // Taken before the message below, which prints the name from the user fields.
    take_sysop_name();
    write_console_box("        Sysop Fast Logon       ");
    screen_writeln("Assuming user name of : " + door_info.user_first_name + " " +
                   door_info.user_last_name);
    set_logon_rights();
}
