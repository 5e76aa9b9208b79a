/*
 * Fills door_info with the caller's details for the configured kind of BBS. load_caller_info picks
 * the kind's entry in BBS_KINDS and runs its function: a logon, or a reader that gets the text of
 * its drop file from load_drop_file and hands it to a parser. The parsers write straight into
 * door_info, with small helpers for ports, minutes, speeds and names. load_caller_info then
 * applies the rules shared by the kinds, so bbs_kind, node, max_time and the drop file's location
 * must be set before it is called.
 */
#include "door/drop_files.h"

#include <algorithm>
#include <optional>

#include "door/command_line.h"
#include "door/door_info.h"
#include "door/door_log.h"
#include "door/drop_lines.h"
#include "door/exit_codes.h"
#include "door/logons.h"
#include "door/number_rule.h"
#include "door/setup_error.h"
#include "platform/console/screen.h"
#include "platform/dos/dos_files.h"
#include "platform/pc_text.h"

namespace {

constexpr char BLANK = ' ';
// The longest drop file, DOOR.SYS, has 52 short lines, a few KB at the very most.
constexpr std::size_t DROP_FILE_LIMIT = 1 << 20;

constexpr std::size_t COM_DIGIT_INDEX = 3;   // the "1" of "COM1"
constexpr std::uint32_t LARGEST_PORT = 255;  // com_port is 8 bits wide
constexpr std::uint32_t SECONDS_PER_MINUTE = 60;

bool is_decimal_digit(char c) {
    return c >= '0' && c <= '9';
}

// Empty text counts as all digits. Callers that need a number test for emptiness themselves, while
// parse_chain_txt relies on it to accept "3600." with nothing after the point.
bool all_decimal_digits(std::string_view text) {
    for (char c : text) {
        if (!is_decimal_digit(c)) return false;
    }
    return true;
}

// A plain number where a reader expects "COMn" ("1", as some hosts write it): that port.
std::optional<std::uint8_t> plain_port_number(std::string_view line) {
    if (line.empty() || !all_decimal_digits(line)) return std::nullopt;
    const std::uint32_t port = number_unwrapped(line).value_or(0);
    // Refused rather than cut to 8 bits, where 300 would turn into port 44.
    if (port > LARGEST_PORT) return std::nullopt;
    return static_cast<std::uint8_t>(port);
}

// DOOR.SYS line 1 read as "COM1:": the first three characters and the fifth removed.
std::uint8_t door_sys_com_text_port(std::string_view line) {
    std::string port(line);
    // The fifth character goes first, while positions still count from the start of the line:
    // "COM1:" becomes "COM1", then "1".
    if (port.size() > 4) port.erase(4, 1);
    port.erase(0, std::min<std::size_t>(3, port.size()));
    return number_u8(port);
}

// The cap must come before the narrowing to 16 bits: 40000 minutes cast directly would become
// -25536.
std::int16_t allowance_of(std::uint64_t minutes) {
    return static_cast<std::int16_t>(std::min<std::uint64_t>(minutes, LARGEST_ALLOWANCE));
}

// A remote call on port 0 would end at once with nothing said to anyone: the sysop is told why.
[[noreturn]] void no_port_for_remote_caller() {
    const std::string file = shown_drop_file_name();
    // The older PCBOARD.SYS and DOOR32.SYS name no port: the one the call runs on comes from the
    // control file.
    const bool from_control_file =
        door_info.bbs_kind == BbsKind::PcBoard12 || door_info.bbs_kind == BbsKind::Door32;
    setup_error((from_control_file ? std::string("COMPORT in TAMBLE.CTL") : file) +
                " gives a remote caller no COM port");
    const std::string where = dos_absolute_path(drop_file_path(file));
    startup_failure(EXIT_NO_CALLER_PORT,
                    "no COM port for a remote caller: " +
                        (from_control_file ? where + " names none and TAMBLE.CTL gives COMPORT 0"
                                           : where + " names none"));
}

void set_user_name(const SplitName& name) {
    door_info.user_first_name = door_field(name.first, USER_NAME_LENGTH);
    door_info.user_last_name = door_field(name.last, USER_NAME_LENGTH);
}

}  // namespace

// A drop file given outright wins, and `name` is then ignored. Otherwise the two parts are simply
// joined, so drop_path must already end in its separator.
std::string drop_file_path(std::string_view name) {
    return door_info.drop_file.empty() ? door_info.drop_path + std::string(name)
                                       : door_info.drop_file;
}

std::string load_drop_file(std::string_view name, std::string_view failure) {
    std::string contents;
    const std::string path = drop_file_path(name);
    if (dos_read_file(path, contents, DROP_FILE_LIMIT) != dos_error::NONE) {
        // Taken before anything else runs, since another failing DOS file call could replace the
        // recorded cause.
        const std::string cause = dos_last_error_text();
        setup_error(failure);
        // A directory that is not there keeps the case the sysop gave it.
        const bool written_is_used = door_info.drop_file.empty() && !door_info.drop_path.empty() &&
                                     pc_upper(drop_path_as_written()) == door_info.drop_path;
        const std::string shown =
            written_is_used ? drop_path_as_written() + std::string(name) : path;
        startup_failure(EXIT_DROP_FILE_MISSING,
                        "cannot read the drop file " + dos_absolute_path(shown) + ": " + cause);
    }
    return contents;
}

// Indexed by the numeric value of BbsKind, so the order must match that enumeration. The readers
// name their files themselves; the drop_file column feeds shown_drop_file_name, so a changed file
// name has to be changed in both places. A null function means there is nothing to load.
const std::array<BbsKindEntry, BBS_KIND_COUNT> BBS_KINDS = {{
    {"Maint", "n/a", maint_logon},
    {"Local", "n/a", local_logon},
    {"Sysop", "n/a", sysop_logon},
    {"QBBS", "DORINFOx.DEF", read_dorinfo},
    {"PCBoard 12", "PCBOARD.SYS", read_pcboard12},
    {"WWIV", "CHAIN.TXT", read_chain_txt},
    {"n/a", "", nullptr},
    {"RBBS 16+", "DORINFOx.DEF", read_dorinfo},
    {"Phoenix", "INFO.BBS", read_info_bbs},
    {"Wildcat", "CALLINFO.BBS", read_callinfo_bbs},
    {"PCBoard 14", "PCBOARD.SYS", read_pcboard14},
    {"DOORSYS", "DOOR.SYS", read_door_sys},
    {"Spitfire", "SFDOORS.DAT", read_sfdoors_dat},
    {"2am-bbs", "JUMPER.DAT", read_jumper_dat},
    {"DOOR32", "DOOR32.SYS", read_door32_sys},
}};

std::string shown_drop_file_name() {
    const auto kind = static_cast<std::size_t>(door_info.bbs_kind);
    std::string shown;
    if (kind >= BBS_KINDS.size()) return shown;
    for (char c : BBS_KINDS[kind].drop_file) {
        // A small "x" stands for the node number: on node 2 "DORINFOx.DEF" is shown as
        // "DORINFO2.DEF", the name dorinfo_file_name builds.
        if (c == 'x') {
            shown += pc_decimal(door_info.node);
        } else {
            shown.push_back(c);
        }
    }
    return shown;
}

std::string drop_file_log_text() {
    const BbsKind kind = door_info.bbs_kind;
    if (kind == BbsKind::Maint || kind == BbsKind::Local || kind == BbsKind::Sysop)
        return std::string(BBS_KINDS[static_cast<std::size_t>(kind)].name) + " logon";
    const std::string name = shown_drop_file_name();
    // The sysop looks for the file under its real path, not the DOS spelling of the switch.
    return name + " read from " + dos_absolute_path(drop_file_path(name));
}

// Reads "2" and "COM2" alike as port 2; in the COMn form one digit counts. No value means that the
// line names no port, which parse_callinfo_bbs must tell apart from a port 0 that was really
// written.
std::optional<std::uint8_t> com_port_line(std::string_view line) {
    if (const auto plain = plain_port_number(line)) return plain;
    if (line.size() > COM_DIGIT_INDEX && is_decimal_digit(line[COM_DIGIT_INDEX]))
        return static_cast<std::uint8_t>(line[COM_DIGIT_INDEX] - '0');
    return std::nullopt;
}

std::uint8_t door_sys_port(std::string_view line) {
    // The plain reading has to win: the COM reading drops the first three characters and would
    // leave nothing of "1".
    return plain_port_number(line).value_or(door_sys_com_text_port(line));
}

// Text for which number_unwrapped has no value, such as a number with a minus sign, takes the
// signed 16-bit reading instead of the cap.
std::int16_t allowance_minutes(std::string_view text) {
    const auto written = number_unwrapped(text);
    return written ? allowance_of(*written) : number_i16(text);
}

std::int16_t allowance_from_seconds(std::string_view text) {
    const auto written = number_unwrapped(text);
    // Whole seconds to the nearest minute; widened, as the saturated seconds may be 2^32 - 1.
    const auto minutes = [](std::uint64_t seconds) {
        // Adding half a minute before the division rounds: 89 seconds give 119 / 60 = 1 minute, 90
        // give 120 / 60 = 2.
        return (seconds + SECONDS_PER_MINUTE / 2) / SECONDS_PER_MINUTE;
    };
    // Only this branch needs the cap; the 16-bit reading below ends at 65535 seconds, which is
    // 1092 minutes.
    if (written) return allowance_of(minutes(*written));
    // Written with "-": the seconds keep their 16-bit unsigned reading.
    return static_cast<std::int16_t>(minutes(number_u16(text)));
}

std::string dorinfo_file_name(std::uint8_t node) {
    return "DORINFO" + pc_decimal(node) + ".DEF";
}

// Cuts at the first blank and keeps later ones: "ANN VAN DYKE" gives "ANN" and "VAN DYKE". A line
// that starts with a blank gives an empty first name.
SplitName split_name_whole_rest(std::string_view line) {
    const std::size_t blank = line.find(BLANK);
    if (blank == std::string_view::npos) return {std::string(line), ""};
    return {std::string(line.substr(0, blank)), std::string(line.substr(blank + 1))};
}

// Cuts at the first blank too, but drops the blanks after it: "ANN VAN DYKE" gives "ANN" and
// "VANDYKE".
SplitName split_name_joined(std::string_view line) {
    const std::size_t blank = line.find(BLANK);
    if (blank == std::string_view::npos) return {std::string(line), ""};
    SplitName name{std::string(line.substr(0, blank)), ""};
    for (char c : line.substr(blank + 1)) {
        if (c != BLANK) name.last.push_back(c);
    }
    return name;
}

std::string_view trim_drop_line(std::string_view line) {
    // At most one leading blank goes, but all the trailing ones do.
    if (!line.empty() && line.front() == BLANK) line.remove_prefix(1);
    while (!line.empty() && line.back() == BLANK)
        line.remove_suffix(1);
    return line;
}

std::string dorinfo_speed_text(std::string_view line) {
    // Hosts of today write the speed alone ("57600"): that is the speed, not a local call.
    const std::string_view plain = trim_drop_line(line);
    if (!plain.empty() && all_decimal_digits(plain)) return std::string(plain);
    const std::string upper = pc_upper(line);
    const std::size_t found = upper.find("BAUD");
    // Counted as the original does: p is the 1-based position of BAUD, the text its first p - 2.
    const long long position = found == std::string::npos ? 0 : static_cast<long long>(found) + 1;
    // True when BAUD is missing or starts at the first or second character. Past this test the
    // length is at least 1, so the cast below gets no negative number and front() has a character
    // to read.
    if (position - 2 < 1) return "";
    // Leaves out the character just before BAUD, normally a blank: in "2400 BAUD" BAUD is at
    // position 6, so the first 4 characters, "2400", remain. "LOCALBAUD" therefore yields "LOCA",
    // which parse_dorinfo accepts beside "LOCAL".
    std::string speed = upper.substr(0, static_cast<std::size_t>(position - 2));
    if (speed.front() == BLANK) speed.erase(0, 1);
    return speed;
}

void parse_dorinfo(std::string_view contents) {
    const DropLines file(contents, 12);
    DoorInfo& d = door_info;
    d.com_port = com_port_line(file.line(4)).value_or(0);
    const std::string speed = dorinfo_speed_text(file.line(5));
    d.baud_rate = number_value(speed);
    d.user_first_name = door_field(file.line(7), USER_NAME_LENGTH);
    d.user_last_name = door_field(file.line(8), USER_NAME_LENGTH);
    // The file's level is raised by one, and by one more when color1 is set: a 1 in the file
    // becomes 2, or 3 with color1, and 3 is where load_caller_info switches ANSI on. The sum is
    // kept to 8 bits, so 255 wraps round to 0 or 1.
    const unsigned level = number_u8(trim_drop_line(file.line(10))) + 1u + (d.color1 ? 1u : 0u);
    d.graphics = static_cast<std::uint8_t>(level & 0xFFu);
    d.access_level = number_u16(trim_drop_line(file.line(11)));
    d.time_left = allowance_minutes(trim_drop_line(file.line(12)));
    // One sign of a local call is enough. A port line that names no port has already become 0 and
    // so counts as local here.
    d.local_mode = d.com_port == 0 || speed == "LOCA" || speed == "LOCAL" || d.baud_rate == 0;
}

void parse_chain_txt(std::string_view contents) {
    const DropLines file(contents, 23);
    DoorInfo& d = door_info;
    set_user_name(split_name_joined(file.line(2)));
    d.access_level = number_u16(file.line(11));
    d.graphics = file.line(14) == "0" ? 1 : 3;
    d.local_mode = file.line(15) == "0";
    // Seconds may carry a fraction ("3600.000"); only the whole seconds count.
    const std::string_view seconds = file.line(16);
    const std::size_t point = seconds.find('.');
    const bool fraction_read =
        point == std::string_view::npos || all_decimal_digits(seconds.substr(point + 1));
    // The fraction is cut off, not rounded: "3600.000" gives 60 minutes. Anything but digits after
    // the point makes the whole time 0.
    d.time_left = fraction_read ? allowance_from_seconds(seconds.substr(0, point)) : 0;
    d.baud_rate = number_value(file.line(20));
    d.com_port = number_u8(file.line(21));
    d.bbs_name = door_field(file.line(22), BBS_NAME_LENGTH);
    const SplitName sysop = split_name_joined(file.line(23));
    d.sysop_first_name = door_field(sysop.first, SYSOP_NAME_LENGTH);
    d.sysop_last_name = door_field(sysop.last, SYSOP_NAME_LENGTH);
}

void parse_info_bbs(std::string_view contents) {
    const DropLines file(contents, 9);
    DoorInfo& d = door_info;
    set_user_name(split_name_whole_rest(file.line(1)));
    d.baud_rate = number_value(file.line(2));
    d.com_port = number_u8(file.line(3));
    d.access_level = number_u16(file.line(4));
    // The file's own flag decides, not the port, so a remote call with port 0 is possible here and
    // is stopped at the end of load_caller_info.
    d.local_mode = pc_upper(file.line(5)) == "TRUE";
    d.time_left = allowance_minutes(file.line(7));
    d.graphics = file.line(8) == "TRUE" ? 3 : 1;
}

void parse_callinfo_bbs(std::string_view contents) {
    const DropLines file(contents, 31);
    DoorInfo& d = door_info;
    set_user_name(split_name_whole_rest(file.line(1)));
    d.access_level = number_u16(file.line(4));
    d.time_left = allowance_minutes(file.line(5));
    d.graphics = pc_upper(file.line(6)) == "COLOR" ? 3 : 1;
    // A line that names no port leaves port 0 on a remote call, which load_caller_info reports.
    const std::optional<std::uint8_t> port = com_port_line(file.line(29));
    d.com_port = port.value_or(0);
    // An empty optional does not equal 0, so only a port 0 that was written makes the call local.
    // Testing d.com_port instead would also take a line without a port for a local call and hide
    // the setup error.
    d.local_mode = pc_upper(file.line(28)) != "REMOTE" || port == 0;
    d.baud_rate = number_value(file.line(31));
}

void parse_door_sys(std::string_view contents) {
    const DropLines file(contents, 20);
    DoorInfo& d = door_info;
    d.com_port = door_sys_port(file.line(1));
    // With local mode taken from the port alone, the check for a remote caller without a port
    // cannot fire for this kind; port 0 is simply a local call.
    d.local_mode = d.com_port == 0;
    d.baud_rate = number_value(file.line(5));
    set_user_name(split_name_joined(pc_upper(file.line(10))));
    d.access_level = number_u16(file.line(15));
    d.time_left = allowance_minutes(file.line(19));
    d.graphics = file.line(20) == "GR" ? 3 : 1;
}

void parse_sfdoors_dat(std::string_view contents) {
    const DropLines file(contents, 11);
    DoorInfo& d = door_info;
    set_user_name(split_name_joined(pc_upper(file.line(2))));
    d.baud_rate = number_value(file.line(5));
    d.com_port = number_u8(file.line(6));
    d.local_mode = d.com_port == 0;
    d.time_left = allowance_minutes(file.line(7));
    d.graphics = pc_upper(file.line(10)) == "TRUE" ? 3 : 1;
    d.access_level = number_u16(file.line(11));
}

void parse_jumper_dat(std::string_view contents) {
    const DropLines file(contents, 16);
    DoorInfo& d = door_info;
    d.user_first_name = door_field(file.line(5), USER_NAME_LENGTH);
    d.user_last_name = door_field(file.line(6), USER_NAME_LENGTH);
    d.time_left = allowance_minutes(file.line(8));
    d.com_port = number_u8(file.line(9));
    d.baud_rate = number_value(file.line(10));
    // Set explicitly because no line read here supplies a level; otherwise an earlier value would
    // stay in door_info.
    d.access_level = 0;
    d.local_mode = d.com_port == 0 || d.baud_rate == 0;
    const std::string_view flag_a = file.line(15);
    const std::string_view flag_b = file.line(16);
    // The second flag wins whatever the first says. Level 2 needs exactly "TRUE" and "FALSE",
    // other combinations fall to 1, and only level 3 leads to ANSI.
    if (flag_b == "TRUE") {
        d.graphics = 3;
    } else if (flag_a == "TRUE" && flag_b == "FALSE") {
        d.graphics = 2;
    } else {
        d.graphics = 1;
    }
}

void read_dorinfo() {
    // The node chooses which file is read, so it must be settled before this runs.
    const std::string name = dorinfo_file_name(door_info.node);
    parse_dorinfo(load_drop_file(name, "Can't open " + name));
}

void read_pcboard12() {
    parse_pcboard12(load_drop_file("PCBOARD.SYS", "Can't read system file PCBOARD.SYS"));
}

void read_pcboard14() {
    parse_pcboard14(load_drop_file("PCBoard.Sys", "... Unable to open pcboard.sys file..."));
}

void read_chain_txt() {
    screen_writeln("Opening file \"Chain.txt\"");
    parse_chain_txt(load_drop_file("chain.txt", "Error in opening \"Chain.txt\""));
}

void read_info_bbs() {
    screen_writeln("Opening file \"info.bbs\"");
    parse_info_bbs(load_drop_file("info.bbs", "Error in opening \"info.bbs\""));
}

void read_callinfo_bbs() {
    screen_writeln("Opening file \"Callinfo.bbs\".");
    parse_callinfo_bbs(load_drop_file("callinfo.bbs", "Error in opening \"Callinfo.bbs\""));
}

void read_door_sys() {
    screen_writeln("Opening \"DOOR.SYS\".");
    parse_door_sys(load_drop_file("DOOR.SYS", "Cannot load DOOR.SYS"));
}

void read_sfdoors_dat() {
    screen_writeln("Opening \"SFDOORS.DAT\".");
    parse_sfdoors_dat(load_drop_file("SFDOORS.DAT", "Cannot load SFDOORS.DAT"));
}

void read_jumper_dat() {
    screen_writeln("Opening JUMPER.DAT");
    parse_jumper_dat(load_drop_file("JUMPER.DAT", "Cannot open JUMPER.DAT"));
}

void load_caller_info() {
    DoorInfo& d = door_info;
    // The port stays as the control file set it: COMPORT and FORCECOM serve the kinds whose
    // drop file names none.
    d.baud_rate = 0;
    const auto kind = static_cast<std::size_t>(d.bbs_kind);
    // A kind outside the table, or one without a function, loads nothing; the steps below still
    // run on what door_info already holds.
    if (kind < BBS_KINDS.size() && BBS_KINDS[kind].load_caller != nullptr)
        BBS_KINDS[kind].load_caller();
    d.user_first_name = pc_upper(d.user_first_name);
    d.user_last_name = pc_upper(d.user_last_name);
    if (d.node == 0) d.node = 1;
    // Derived from the level the loader has just stored, so it has to come after the loader.
    d.ansi = d.graphics >= 3;
    // The limit only shortens a call: with max_time 60, 90 minutes become 60 and 45 stay 45.
    if (d.time_left > static_cast<int>(d.max_time))
        d.time_left = static_cast<std::int16_t>(d.max_time);
    // Needs the final mode and port, and does not return when it fires, so a remote call that gets
    // past here has a port other than 0.
    if (!d.local_mode && d.com_port == 0) no_port_for_remote_caller();
}
