#include "door/drop_files.h"

#include <vector>

#include "door/control_file.h"
#include "door/door_info.h"
#include "door/logons.h"
#include "platform/console/screen.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/io_error.h"
#include "platform/dos/text_file.h"
#include "platform/pc_text.h"

namespace {

constexpr char BLANK = ' ';
constexpr std::size_t DROP_LINE_LENGTH = 255;
// The longest drop file, DOOR.SYS, has 52 short lines, a few KB at the very most.
constexpr std::size_t DROP_FILE_LIMIT = 1 << 20;

// The first `count` lines of a text drop file, numbered from 1; a missing line reads as "".
class DropLines {
  public:
    DropLines(std::string_view contents, int count) {
        TextReader reader(contents);
        for (int i = 0; i < count && !reader.at_end(); ++i) {
            lines_.push_back(reader.read_line(DROP_LINE_LENGTH));
        }
    }
    std::string_view line(int number) const {
        const auto index = static_cast<std::size_t>(number - 1);
        return index < lines_.size() ? std::string_view(lines_[index]) : std::string_view();
    }

  private:
    std::vector<std::string> lines_;
};

// The number of the one character at `index` of a line, 0 when the line is shorter.
std::uint8_t digit_at(std::string_view line, std::size_t index) {
    return index < line.size() ? number_u8(line.substr(index, 1)) : 0;
}

void set_user_name(const SplitName& name) {
    door_info.user_first_name = door_field(name.first, USER_NAME_LENGTH);
    door_info.user_last_name = door_field(name.last, USER_NAME_LENGTH);
}

// Opens drop_path + name; a file that cannot be read ends the run with the reader's message.
std::string load_drop_file(std::string_view name, std::string_view failure) {
    std::string contents;
    if (dos_read_file(door_info.drop_path + std::string(name), contents, DROP_FILE_LIMIT) !=
        dos_error::NONE) {
        report_dos_failure();
        setup_fatal(failure);
    }
    return contents;
}

}  // namespace

std::string dorinfo_file_name(std::uint8_t node) {
    return "DORINFO" + pc_decimal(node) + ".DEF";
}

SplitName split_name_whole_rest(std::string_view line) {
    const std::size_t blank = line.find(BLANK);
    if (blank == std::string_view::npos) return {std::string(line), ""};
    return {std::string(line.substr(0, blank)), std::string(line.substr(blank + 1))};
}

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
    if (!line.empty() && line.front() == BLANK) line.remove_prefix(1);
    while (!line.empty() && line.back() == BLANK)
        line.remove_suffix(1);
    return line;
}

std::string dorinfo_speed_text(std::string_view line) {
    const std::string upper = pc_upper(line);
    const std::size_t found = upper.find("BAUD");
    // Counted as the original does: p is the 1-based position of BAUD, the text its first p - 2.
    const long long position = found == std::string::npos ? 0 : static_cast<long long>(found) + 1;
    if (position - 2 < 1) return "";
    std::string speed = upper.substr(0, static_cast<std::size_t>(position - 2));
    if (speed.front() == BLANK) speed.erase(0, 1);
    return speed;
}

void parse_dorinfo(std::string_view contents) {
    const DropLines file(contents, 12);
    DoorInfo& d = door_info;
    d.com_port = digit_at(file.line(4), 3);
    const std::string speed = dorinfo_speed_text(file.line(5));
    d.baud_rate = number_u16(speed);
    d.user_first_name = door_field(file.line(7), USER_NAME_LENGTH);
    d.user_last_name = door_field(file.line(8), USER_NAME_LENGTH);
    const unsigned level = number_u8(trim_drop_line(file.line(10))) + 1u + (d.color1 ? 1u : 0u);
    d.graphics = static_cast<std::uint8_t>(level & 0xFFu);
    d.access_level = number_u16(trim_drop_line(file.line(11)));
    d.time_left = number_i16(trim_drop_line(file.line(12)));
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
    std::uint16_t whole = number_u16(seconds.substr(0, point));
    if (point != std::string_view::npos) {
        for (char c : seconds.substr(point + 1)) {
            if (c < '0' || c > '9') whole = 0;
        }
    }
    d.time_left = static_cast<std::int16_t>((whole + 30u) / 60u);
    d.baud_rate = number_u16(file.line(20));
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
    d.baud_rate = number_u16(file.line(2));
    d.com_port = number_u8(file.line(3));
    d.access_level = number_u16(file.line(4));
    d.local_mode = pc_upper(file.line(5)) == "TRUE";
    d.time_left = number_i16(file.line(7));
    d.graphics = file.line(8) == "TRUE" ? 3 : 1;
}

void parse_callinfo_bbs(std::string_view contents) {
    const DropLines file(contents, 31);
    DoorInfo& d = door_info;
    set_user_name(split_name_whole_rest(file.line(1)));
    d.access_level = number_u16(file.line(4));
    d.time_left = number_i16(file.line(5));
    d.graphics = pc_upper(file.line(6)) == "COLOR" ? 3 : 1;
    d.local_mode = pc_upper(file.line(28)) != "REMOTE";
    d.com_port = digit_at(file.line(29), 3);
    d.baud_rate = number_u16(file.line(31));
}

void parse_door_sys(std::string_view contents) {
    const DropLines file(contents, 20);
    DoorInfo& d = door_info;
    // "COM1:" loses its first three characters and its fifth.
    std::string port(file.line(1));
    if (port.size() > 4) port.erase(4, 1);
    port.erase(0, std::min<std::size_t>(3, port.size()));
    d.com_port = number_u8(port);
    d.local_mode = d.com_port == 0;
    d.baud_rate = number_u16(file.line(5));
    set_user_name(split_name_joined(pc_upper(file.line(10))));
    d.access_level = number_u16(file.line(15));
    d.time_left = number_i16(file.line(19));
    d.graphics = file.line(20) == "GR" ? 3 : 1;
}

void parse_sfdoors_dat(std::string_view contents) {
    const DropLines file(contents, 11);
    DoorInfo& d = door_info;
    set_user_name(split_name_joined(pc_upper(file.line(2))));
    d.baud_rate = number_u16(file.line(5));
    d.com_port = number_u8(file.line(6));
    d.local_mode = d.com_port == 0;
    d.time_left = number_i16(file.line(7));
    d.graphics = pc_upper(file.line(10)) == "TRUE" ? 3 : 1;
    d.access_level = number_u16(file.line(11));
}

void parse_jumper_dat(std::string_view contents) {
    const DropLines file(contents, 16);
    DoorInfo& d = door_info;
    d.user_first_name = door_field(file.line(5), USER_NAME_LENGTH);
    d.user_last_name = door_field(file.line(6), USER_NAME_LENGTH);
    d.time_left = number_i16(file.line(8));
    d.com_port = number_u8(file.line(9));
    d.baud_rate = number_u16(file.line(10));
    d.access_level = 0;
    d.local_mode = d.com_port == 0 || d.baud_rate == 0;
    const std::string_view flag_a = file.line(15);
    const std::string_view flag_b = file.line(16);
    if (flag_b == "TRUE") {
        d.graphics = 3;
    } else if (flag_a == "TRUE" && flag_b == "FALSE") {
        d.graphics = 2;
    } else {
        d.graphics = 1;
    }
}

void read_dorinfo() {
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
    switch (d.bbs_kind) {
        case BbsKind::Maint:
            maint_logon();
            break;
        case BbsKind::Local:
            local_logon();
            break;
        case BbsKind::Sysop:
            sysop_logon();
            break;
        case BbsKind::QuickBbs:
        case BbsKind::Rbbs:
            read_dorinfo();
            break;
        case BbsKind::PcBoard12:
            read_pcboard12();
            break;
        case BbsKind::Wwiv:
            read_chain_txt();
            break;
        case BbsKind::Phoenix:
            read_info_bbs();
            break;
        case BbsKind::Wildcat:
            read_callinfo_bbs();
            break;
        case BbsKind::PcBoard14:
            read_pcboard14();
            break;
        case BbsKind::DoorSys:
            read_door_sys();
            break;
        case BbsKind::Spitfire:
            read_sfdoors_dat();
            break;
        case BbsKind::TwoAm:
            read_jumper_dat();
            break;
    }
    d.user_first_name = pc_upper(d.user_first_name);
    d.user_last_name = pc_upper(d.user_last_name);
    if (d.node == 0) d.node = 1;
    d.ansi = d.graphics >= 3;
    if (d.time_left > static_cast<int>(d.max_time))
        d.time_left = static_cast<std::int16_t>(d.max_time);
}
