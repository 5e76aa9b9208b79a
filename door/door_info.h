#pragma once
// The door information record: everything the door knows about the run, filled once during
// start-up by the control file, the command line and the drop file or logon, read afterwards.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal_profile.h"

enum class BbsKind : std::uint8_t {
    Maint = 0,
    Local = 1,
    Sysop = 2,
    QuickBbs = 3,
    PcBoard12 = 4,
    Wwiv = 5,
    // 6 is unassigned: no keyword, switch or reader selects or serves it.
    Rbbs = 7,
    Phoenix = 8,
    Wildcat = 9,
    PcBoard14 = 10,
    DoorSys = 11,
    Spitfire = 12,
    TwoAm = 13,
    // The drop file of today's hosts, after the nine classic kinds.
    Door32 = 14,
};
inline constexpr int BBS_KIND_COUNT = 15;

// Field widths.
inline constexpr std::size_t USER_NAME_LENGTH = 30;
inline constexpr std::size_t BBS_NAME_LENGTH = 70;
inline constexpr std::size_t SYSOP_NAME_LENGTH = 30;
inline constexpr std::size_t DROP_PATH_LENGTH = 255;
inline constexpr std::size_t KEYWORD_WORD_LENGTH = 80;

struct DoorInfo {
    // Caller and BBS.
    BbsKind bbs_kind = BbsKind::Maint;
    std::string user_first_name;
    std::string user_last_name;
    std::uint16_t access_level = 0;
    std::int16_t time_left = 0;  // minutes
    std::uint8_t com_port = 0;
    std::uint32_t baud_rate = 0;  // wide enough for 115200 and faster, as drop files give today
    std::uint8_t node = 0;
    bool local_mode = false;
    std::uint8_t graphics = 0;
    bool ansi = false;
    std::string bbs_name;
    std::string sysop_first_name;
    std::string sysop_last_name;
    std::string drop_path;
    std::string drop_file;  // /D: the drop file itself, in place of drop_path and its own name
    std::uint16_t start_hour = 0, start_minute = 0, start_second = 0;

    // Settings from the control file.
    std::uint16_t max_time = 0;
    bool quiet = false;
    bool local_color = false;
    bool color1 = false;
    bool status_line = false;
    std::uint8_t status_fore = 0;
    std::uint8_t status_back = 0;
    bool use_43_lines = false;
    bool use_fossil = false;
    bool sound_blaster = false;
    std::int16_t sb_irq = 0;
    std::int16_t sb_address = 0;
    std::string log_file;            // LOGFILE: the sysop's log, "" when off
    std::string bulletin_dir;        // BULLETINS: where the score bulletins go, "" when off
    std::uint16_t idle_minutes = 0;  // INACTIVITY: minutes without a caller's key, 0 = never
    bool time_warnings = false;      // TIMEWARN: 3, 2 and 1 minute(s) left said to the caller
    // TERMINAL: what a caller's terminal reads on a line whose setting names nothing.
    std::optional<TerminalProfile> terminal_profile;

    // A control-file line whose keyword is not in the table, for the application's hook.
    std::string other_keyword;
    std::string other_value;
    std::string other_rest;
    // The rest of that line uncut, for a hook's keyword that names a path.
    std::string other_rest_whole;
};

// The one record of the run.
extern DoorInfo door_info;
// Program start: every field zero, false or empty.
void door_info_reset();
// Cuts a value to a field's width (the one rule for every string field).
std::string door_field(std::string_view value, std::size_t width);
