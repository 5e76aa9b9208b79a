/*
 * Fills door_info in layers, each overwriting the one before: built-in defaults, the sysop's lines
 * from top to bottom, then the command line. A line's keyword is looked up in a table whose entry
 * stores the value; a keyword without an entry goes to the application through other_keyword_hook.
 * A refused word ends the program through invalid_value, which names the file and line the reading
 * loop keeps current.
 */
#include "door/control_file.h"

#include <string>

#include "door/command_line.h"
#include "door/door_info.h"
#include "door/door_log.h"
#include "door/exit_codes.h"
#include "door/line_words.h"
#include "door/number_rule.h"
#include "door/setup_error.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/text_file.h"
#include "platform/pc_colours.h"
#include "platform/pc_text.h"
#include "platform/process.h"

// Called while lines are being applied, so an application must install it before read_control_file
// or it misses them.
OtherKeywordHook other_keyword_hook = nullptr;

namespace {

constexpr std::size_t CONTROL_LINE_LENGTH = 255;
// A control file is a screenful of keyword lines; this is thousands of times that.
constexpr std::size_t CONTROL_FILE_LIMIT = 1 << 20;
constexpr std::string_view DEFAULT_LOG_FILE = "TAMBLE.LOG";
constexpr std::uint16_t DEFAULT_IDLE_MINUTES = 5;

// Where the line being applied comes from, for the sysop's message about a bad value.
std::string reading_file;
int reading_line = 0;

// A value the door cannot run with: the design's report on the local screen, then the real
// cause (file, line, keyword and value) for the sysop.
[[noreturn]] void invalid_value(std::string_view keyword, std::string_view value,
                                std::string_view expected) {
    setup_error("Invalid parameter");
    // A line applied outside read_control_file has no file name to resolve and no line number to
    // give.
    std::string where =
        reading_file.empty() ? std::string("control file") : dos_absolute_path(reading_file);
    if (reading_line > 0) where += " line " + pc_decimal(reading_line);
    std::string message = where + ": " + std::string(keyword);
    message += value.empty() ? std::string(" without a value") : " " + std::string(value);
    message += ", expected " + std::string(expected);
    startup_failure(EXIT_CONTROL_FILE_INVALID, message);
}

// The words after a line's keyword: the second word (upper case) and the rest as written.
struct KeywordArguments {
    // The views point into strings local to apply_control_line, so an action must copy whatever it
    // keeps.
    std::string_view value;
    std::string_view text;
    // The rest of the line uncut, for the keywords that name a file or directory: a path cut at
    // the text limit would name another place.
    std::string_view path;
};

// Returns only on a match; any other word, an empty one included, ends the program, so a mistyped
// kind cannot pass as the default Local.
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
        {"DOOR32", BbsKind::Door32},
    };
    for (const KindWord& entry : KIND_WORDS) {
        if (entry.word == word) {
            door_info.bbs_kind = entry.kind;
            return;
        }
    }
    invalid_value("BBSTYPE", word,
                  "LOCAL, SYSOP, PCB14, PCB12, WWIV, QUICK, RBBS, PHOENIX, WILDCAT, DOORSYS, "
                  "SPITFIRE, 2AM or DOOR32");
}

// No return follows invalid_value because it does not come back; YES, 1 or an empty word is
// refused, not read as off.
bool on_off_word(std::string_view keyword, std::string_view word) {
    if (word == "ON") return true;
    if (word == "OFF") return false;
    invalid_value(keyword, word, "ON or OFF");
}

// The result always holds a profile, since an unknown word ends the program; the field stays empty
// only while no TERMINAL line has been applied.
std::optional<TerminalProfile> terminal_word(std::string_view word) {
    if (auto profile = terminal_profile_from_word(word)) return profile;
    invalid_value("TERMINAL", word, "CP437, VT, UTF8, ASCII or AUTO");
}

using KeywordAction = void (*)(DoorInfo& d, const KeywordArguments& a);
struct ControlKeyword {
    std::string_view keyword;
    KeywordAction apply;
};

// The first match wins, so a keyword may appear here once. The numeric entries store what the
// number rule yields and never reach invalid_value. FORCECOM and COMPORT share a field, as do
// COLOR and MONO, so the later line decides.
constexpr ControlKeyword CONTROL_KEYWORDS[] = {
    {"QUIET", [](DoorInfo& d, const KeywordArguments&) { d.quiet = true; }},
    {"FORCECOM", [](DoorInfo& d, const KeywordArguments& a) { d.com_port = number_u8(a.value); }},
    {"COLOR", [](DoorInfo& d, const KeywordArguments&) { d.local_color = true; }},
    {"MONO", [](DoorInfo& d, const KeywordArguments&) { d.local_color = false; }},
    {"SYSOPFIRST",
     [](DoorInfo& d, const KeywordArguments& a) {
         d.sysop_first_name = door_field(a.text, SYSOP_NAME_LENGTH);
     }},
    {"SYSOPLAST",
     [](DoorInfo& d, const KeywordArguments& a) {
         d.sysop_last_name = door_field(a.text, SYSOP_NAME_LENGTH);
     }},
    {"BBSNAME",
     [](DoorInfo& d, const KeywordArguments& a) {
         // Taken from text because value is a single upper-case word: The Far Shore would be
         // stored as THE.
         d.bbs_name = door_field(a.text, BBS_NAME_LENGTH);
     }},
    {"BBSTYPE", [](DoorInfo&, const KeywordArguments& a) { set_kind_word(a.value); }},
    {"STATUS", [](DoorInfo& d,
                  const KeywordArguments& a) { d.status_line = on_off_word("STATUS", a.value); }},
    {"MAXTIME", [](DoorInfo& d, const KeywordArguments& a) { d.max_time = number_u16(a.value); }},
    {"INTERNAL", [](DoorInfo& d, const KeywordArguments&) { d.use_fossil = false; }},
    {"STATFORE",
     [](DoorInfo& d, const KeywordArguments& a) { d.status_fore = number_u8(a.value); }},
    {"STATBACK",
     [](DoorInfo& d, const KeywordArguments& a) { d.status_back = number_u8(a.value); }},
    {"COLOR1", [](DoorInfo& d, const KeywordArguments&) { d.color1 = true; }},
    {"43LINE", [](DoorInfo& d, const KeywordArguments&) { d.use_43_lines = true; }},
    {"COMPORT", [](DoorInfo& d, const KeywordArguments& a) { d.com_port = number_u8(a.value); }},
    {"SOUNDBLASTER", [](DoorInfo& d, const KeywordArguments&) { d.sound_blaster = true; }},
    {"SBINT", [](DoorInfo& d, const KeywordArguments& a) { d.sb_irq = number_i16(a.value); }},
    {"SBADDR", [](DoorInfo& d, const KeywordArguments& a) { d.sb_address = number_i16(a.value); }},
    {"LOGFILE",
     [](DoorInfo& d, const KeywordArguments& a) {
         // Upper-casing serves the comparison alone; the stored path keeps its case. A bare
         // LOGFILE gives an empty path, which also means off.
         d.log_file = pc_upper(a.path) == "OFF" ? std::string() : std::string(a.path);
     }},
    {"BULLETINS",
     [](DoorInfo& d, const KeywordArguments& a) {
         d.bulletin_dir = pc_upper(a.path) == "OFF" ? std::string() : std::string(a.path);
     }},
    {"INACTIVITY",
     [](DoorInfo& d, const KeywordArguments& a) { d.idle_minutes = number_u16(a.value); }},
    {"TIMEWARN",
     [](DoorInfo& d, const KeywordArguments& a) {
         d.time_warnings = on_off_word("TIMEWARN", a.value);
     }},
    {"TERMINAL",
     [](DoorInfo& d, const KeywordArguments& a) { d.terminal_profile = terminal_word(a.value); }},
};

void store_other_keyword(std::string_view keyword, std::string_view value, std::string_view rest,
                         std::string_view rest_whole) {
    // The hook takes no arguments, so all four fields are filled before the call, and it must use
    // them before the next unlisted keyword overwrites them. Without a hook, a misspelled keyword
    // passes without a message.
    door_info.other_keyword = std::string(keyword);
    door_info.other_value = std::string(value);
    door_info.other_rest = std::string(rest);
    door_info.other_rest_whole = std::string(rest_whole);
    if (other_keyword_hook != nullptr) other_keyword_hook();
}

}  // namespace

// Keywords such as QUIET and INTERNAL can move their flag one way only, so the opposite state has
// to be set here before any line is applied.
void set_control_defaults() {
    door_info.max_time = 999;
    door_info.quiet = false;
    door_info.local_color = true;
    door_info.sysop_first_name = "JORVA";
    door_info.sysop_last_name = "MELKE";
    door_info.bbs_name = "The Not-Yet-Named bbs";
    door_info.bbs_kind = BbsKind::Local;
    door_info.com_port = 1;
    door_info.status_fore = pc_colour::BLACK;
    door_info.status_back = pc_colour::LIGHT_GREY;
    door_info.status_line = true;
    door_info.color1 = false;
    door_info.use_43_lines = false;
    door_info.use_fossil = true;
    door_info.sound_blaster = false;
    door_info.sb_irq = 7;
    door_info.sb_address = 544;
    door_info.log_file = std::string(DEFAULT_LOG_FILE);
    door_info.bulletin_dir.clear();
    door_info.idle_minutes = DEFAULT_IDLE_MINUTES;
    door_info.time_warnings = true;
    door_info.terminal_profile.reset();
    // A control file that cannot be read is reported in the default log.
    door_log_use(door_info.log_file);
}

void apply_control_line(std::string_view line) {
    // A blank line would otherwise match no entry and reach the hook with an empty keyword.
    if (line_word_count(line) == 0) return;
    const std::string keyword = line_word(line, 1);
    const std::string value = line_word(line, 2);
    const std::string text = line_rest(line);
    const std::string path = line_rest_whole(line);
    for (const ControlKeyword& entry : CONTROL_KEYWORDS) {
        if (entry.keyword == keyword) {
            entry.apply(door_info, KeywordArguments{value, text, path});
            return;
        }
    }
    store_other_keyword(keyword, value, text, path);
}

void read_control_file(std::string_view file_name) {
    set_control_defaults();
    std::string contents;
    if (dos_read_file(file_name, contents, CONTROL_FILE_LIMIT) != dos_error::NONE) {
        // Fetched before the reporting below can cause another error and replace it. The screen
        // says missing for any read error; this text carries the real reason.
        const std::string cause = dos_last_error_text();
        std::string message = "Configuration file, ";
        message.append(file_name);
        message.append(", is missing!");
        setup_error(message);
        startup_failure(EXIT_CONTROL_FILE_MISSING, "cannot read the control file " +
                                                       dos_absolute_path(file_name) + ": " + cause);
    }
    reading_file = std::string(file_name);
    reading_line = 0;
    TextReader reader(contents);
    while (!reader.at_end()) {
        // Blank lines count too, so the number matches what an editor shows.
        ++reading_line;
        apply_control_line(reader.read_line(CONTROL_LINE_LENGTH));
    }
    // Cleared so that a later direct apply_control_line does not blame this file's last line.
    reading_file.clear();
    reading_line = 0;
    // Switched only after the last line, so the final LOGFILE counts and a bad value met in the
    // loop is still reported under the default log.
    door_log_use(door_info.log_file);
    // Runs last so the switches win: with BBSTYPE DOOR32 in the file, /L leaves bbs_kind at Local,
    // and without a kind switch Door32 stays.
    apply_command_line();
}
