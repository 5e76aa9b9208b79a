#include "door/control_file.h"

#include <cstdio>

#include "door/door_info.h"
#include "platform/clock.h"
#include "platform/console/console.h"
#include "platform/console/screen.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/io_error.h"
#include "platform/dos/text_file.h"
#include "platform/pc_text.h"
#include "platform/process.h"

OtherKeywordHook other_keyword_hook = nullptr;

namespace {

constexpr char BLANK = ' ';
constexpr char BELL = 7;
constexpr std::size_t CONTROL_LINE_LENGTH = 255;
// A control file is a screenful of keyword lines; this is thousands of times that.
constexpr std::size_t CONTROL_FILE_LIMIT = 1 << 20;
constexpr std::int64_t SETUP_ERROR_PAUSE_MS = 2000;

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string_view skip_blanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == BLANK)
        ++i;
    return text.substr(i);
}

std::string_view skip_word(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] != BLANK)
        ++i;
    return text.substr(i);
}

std::string_view trim_blanks(std::string_view text) {
    text = skip_blanks(text);
    while (!text.empty() && text.back() == BLANK)
        text.remove_suffix(1);
    return text;
}

bool is_comment(std::string_view line) {
    return (!line.empty() && line[0] == ';') || (line.size() > 1 && line[1] == ';');
}

void set_kind_word(std::string_view word) {
    struct KindWord {
        std::string_view word;
        BbsKind kind;
    };
    static constexpr KindWord KIND_WORDS[] = {
        {"LOCAL", BbsKind::Local},       {"SYSOP", BbsKind::Sysop},
        {"PCB14", BbsKind::PcBoard14},   {"PCB12", BbsKind::PcBoard12},
        {"WWIV", BbsKind::Wwiv},         {"QUICK", BbsKind::Rbbs},
        {"RBBS", BbsKind::Rbbs},         {"PHOENIX", BbsKind::Phoenix},
        {"WILDCAT", BbsKind::Wildcat},   {"DOORSYS", BbsKind::DoorSys},
        {"SPITFIRE", BbsKind::Spitfire}, {"2AM", BbsKind::TwoAm},
    };
    for (const KindWord& entry : KIND_WORDS) {
        if (entry.word == word) {
            door_info.bbs_kind = entry.kind;
            return;
        }
    }
    setup_fatal("Invalid parameter");
}

void set_status_word(std::string_view word) {
    if (word == "ON") {
        door_info.status_line = true;
    } else if (word == "OFF") {
        door_info.status_line = false;
    } else {
        setup_fatal("Invalid parameter");
    }
}

void store_other_keyword(std::string_view keyword, std::string_view value, std::string_view rest) {
    door_info.other_keyword = std::string(keyword);
    door_info.other_value = std::string(value);
    door_info.other_rest = std::string(rest);
    if (other_keyword_hook != nullptr) other_keyword_hook();
}

// BBS software logs a door's standard error; the console's own terminal is left alone.
void report_to_error_stream(std::string_view message) {
    if (console_attached()) return;
    std::string line = "ERROR: ";
    line.append(message);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

std::uint32_t number_value(std::string_view text) {
    text = skip_blanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    std::uint32_t base = 10;
    if (!text.empty() && text[0] == '$') {
        base = 16;
        text.remove_prefix(1);
    }
    if (text.empty()) return 0;
    std::uint32_t value = 0;
    for (char c : text) {
        const int digit = hex_digit(c);
        if (digit < 0 || static_cast<std::uint32_t>(digit) >= base) return 0;
        value = value * base + static_cast<std::uint32_t>(digit);  // wraps modulo 2^32
    }
    return negative ? 0u - value : value;
}

std::string line_word(std::string_view line, int n) {
    std::string_view text = skip_blanks(line);
    for (int i = 1; i < n; ++i)
        text = skip_blanks(skip_word(text));
    const std::size_t end = text.find(BLANK);
    return pc_upper(pc_cut(text.substr(0, end), KEYWORD_WORD_LENGTH));
}

std::string line_rest(std::string_view line) {
    return pc_cut(trim_blanks(skip_word(skip_blanks(line))), KEYWORD_WORD_LENGTH);
}

int line_word_count(std::string_view line) {
    if (line.empty() || is_comment(line)) return 0;
    int count = 0;
    for (int n = 1; n <= 3; ++n) {
        if (!line_word(line, n).empty()) ++count;
    }
    return count;
}

void set_control_defaults() {
    door_info.max_time = 999;
    door_info.quiet = false;
    door_info.local_color = true;
    door_info.sysop_first_name = "JORVA";
    door_info.sysop_last_name = "MELKE";
    door_info.bbs_name = "The Not-Yet-Named bbs";
    door_info.bbs_kind = BbsKind::Local;
    door_info.com_port = 1;
    door_info.status_fore = 0;
    door_info.status_back = 7;
    door_info.status_line = true;
    door_info.color1 = false;
    door_info.use_43_lines = false;
    door_info.use_fossil = true;
    door_info.sound_blaster = false;
    door_info.sb_irq = 7;
    door_info.sb_address = 544;
}

void apply_control_line(std::string_view line) {
    if (line_word_count(line) == 0) return;
    const std::string keyword = line_word(line, 1);
    const std::string value = line_word(line, 2);
    const std::string text = line_rest(line);
    DoorInfo& d = door_info;
    if (keyword == "QUIET") {
        d.quiet = true;
    } else if (keyword == "FORCECOM") {
        d.com_port = number_u8(value);
    } else if (keyword == "COLOR") {
        d.local_color = true;
    } else if (keyword == "MONO") {
        d.local_color = false;
    } else if (keyword == "SYSOPFIRST") {
        d.sysop_first_name = door_field(text, SYSOP_NAME_LENGTH);
    } else if (keyword == "SYSOPLAST") {
        d.sysop_last_name = door_field(text, SYSOP_NAME_LENGTH);
    } else if (keyword == "BBSNAME") {
        d.bbs_name = door_field(text, BBS_NAME_LENGTH);
    } else if (keyword == "BBSTYPE") {
        set_kind_word(value);
    } else if (keyword == "STATUS") {
        set_status_word(value);
    } else if (keyword == "MAXTIME") {
        d.max_time = number_u16(value);
    } else if (keyword == "INTERNAL") {
        d.use_fossil = false;
    } else if (keyword == "STATFORE") {
        d.status_fore = number_u8(value);
    } else if (keyword == "STATBACK") {
        d.status_back = number_u8(value);
    } else if (keyword == "COLOR1") {
        d.color1 = true;
    } else if (keyword == "43LINE") {
        d.use_43_lines = true;
    } else if (keyword == "COMPORT") {
        d.com_port = number_u8(value);
    } else if (keyword == "SOUNDBLASTER") {
        d.sound_blaster = true;
    } else if (keyword == "SBINT") {
        d.sb_irq = number_i16(value);
    } else if (keyword == "SBADDR") {
        d.sb_address = number_i16(value);
    } else {
        store_other_keyword(keyword, value, text);
    }
}

void read_control_file(std::string_view file_name) {
    set_control_defaults();
    std::string contents;
    if (dos_read_file(file_name, contents, CONTROL_FILE_LIMIT) != dos_error::NONE) {
        report_dos_failure();
        std::string message = "Configuration file, ";
        message.append(file_name);
        message.append(", is missing!");
        setup_error(message);
        end_program(CONTROL_FILE_MISSING_EXIT);
    }
    TextReader reader(contents);
    while (!reader.at_end())
        apply_control_line(reader.read_line(CONTROL_LINE_LENGTH));
    apply_command_line();
}

void apply_command_line() {
    door_info.drop_path.clear();
    bool kind_seen = false;
    BbsKind kind = BbsKind::Local;
    for (int i = 1; i <= param_count(); ++i) {
        const std::string param = pc_upper(param_str(i));
        if (param.size() < 2 || param[0] != '/') continue;
        const std::string_view value = std::string_view(param).substr(2);
        switch (param[1]) {
            case 'L':
                kind = BbsKind::Local;
                kind_seen = true;
                break;
            case 'M':
                kind = BbsKind::Maint;
                kind_seen = true;
                break;
            case 'S':
                kind = BbsKind::QuickBbs;
                kind_seen = true;
                break;
            case 'N':
                door_info.node = number_u8(value);
                break;
            case 'P': {
                // Room is kept for the closing backslash, so the path always ends with one.
                std::string path = pc_cut(value, DROP_PATH_LENGTH - 1);
                if (path.empty() || path.back() != '\\') path.push_back('\\');
                door_info.drop_path = path;
                break;
            }
            default:
                break;
        }
    }
    if (kind_seen) door_info.bbs_kind = kind;
}

void setup_error(std::string_view message) {
    report_to_error_stream(message);
    const std::string bells(2, BELL);
    screen_write(bells);
    screen_write("ERROR: ");
    screen_writeln(message);
    screen_write(bells);
    clock_pause(SETUP_ERROR_PAUSE_MS);
}

void setup_fatal(std::string_view message) {
    setup_error(message);
    end_program(0);
}
