#pragma once
// The BBS drop files: load_caller_info reads the caller's details for the configured BBS kind, or
// runs a local logon instead. Each reader is a thin file step around a parser of the file's
// contents; the parsers write door_info and never fail (damaged contents give defaults).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "door/door_info.h"

void load_caller_info();

// What each BBS kind is, indexed by its BbsKind value: its name and drop-file name in the
// system-information listing (the "x" of DORINFOx.DEF stands for the node), and the reader or
// logon that loads the caller (none for the unassigned kind 6).
struct BbsKindEntry {
    std::string_view name;
    std::string_view drop_file;
    void (*load_caller)();
};
extern const std::array<BbsKindEntry, BBS_KIND_COUNT> BBS_KINDS;
// The drop-file name of the kind as the listing shows it: every "x" replaced by the whole node
// number (DORINFO12.DEF for node 12).
std::string shown_drop_file_name();
// The drop file as the log's start line names it: "<kind> logon", or the file and where it was
// read from.
std::string drop_file_log_text();

// Where a reader finds its drop file of this name: the file /D names, else drop_path + name.
std::string drop_file_path(std::string_view name);
// The drop file's contents; a file that cannot be read ends the run with the reader's `failure`
// message on the local screen, and where it was looked for and why on standard error and in the
// log (door/exit_codes.h).
std::string load_drop_file(std::string_view name, std::string_view failure);

// The readers: open the drop file (drop_file_path), or end the run.
void read_dorinfo();
void read_pcboard12();
void read_pcboard14();
void read_chain_txt();
void read_info_bbs();
void read_callinfo_bbs();
void read_door_sys();
void read_sfdoors_dat();
void read_jumper_dat();
void read_door32_sys();

// Their parsers, over the whole contents of the file.
void parse_dorinfo(std::string_view contents);
void parse_pcboard12(std::string_view contents);
void parse_pcboard14(std::string_view contents);
void parse_chain_txt(std::string_view contents);
void parse_info_bbs(std::string_view contents);
void parse_callinfo_bbs(std::string_view contents);
void parse_door_sys(std::string_view contents);
void parse_sfdoors_dat(std::string_view contents);
void parse_jumper_dat(std::string_view contents);

// DOOR32.SYS line 1: how the host hands the caller over.
enum class Door32Comm : std::uint8_t { local = 0, serial = 1, telnet = 2 };
// The caller's line as DOOR32.SYS gives it: the comm type (any other value is a local run) and
// the handle of line 2 (-1 when the line holds no descriptor number).
struct Door32Line {
    Door32Comm comm = Door32Comm::local;
    std::int32_t handle = -1;
};
Door32Line parse_door32_sys(std::string_view contents);

// A port line of DORINFOn.DEF or CALLINFO.BBS: "COM1" by its fourth character, or a plain number
// ("1", as some hosts write it); nullopt when the line names no port at all ("", "X").
std::optional<std::uint8_t> com_port_line(std::string_view line);
// DOOR.SYS line 1: "COM1:" without its first three characters and its fifth, or a plain number.
std::uint8_t door_sys_port(std::string_view line);

// The largest allowance the 16-bit minutes hold.
inline constexpr std::int16_t LARGEST_ALLOWANCE = 32767;
// Minutes the caller may stay: a written allowance larger than the 16-bit field counts as the
// largest (hosts write large ones for callers without a limit), where the number rule would wrap
// it negative; one written with "-" keeps the rule's low 16 bits.
std::int16_t allowance_minutes(std::string_view text);
// The same from whole seconds (CHAIN.TXT), rounded to the nearest minute.
std::int16_t allowance_from_seconds(std::string_view text);

// "DORINFO" + node in decimal + ".DEF".
std::string dorinfo_file_name(std::uint8_t node);

// The two ways a drop file gives a name.
struct SplitName {
    std::string first;
    std::string last;
};
// Before the first blank, and the rest after that blank unchanged.
SplitName split_name_whole_rest(std::string_view line);
// Before the first blank, and every non-blank character after it run together.
SplitName split_name_joined(std::string_view line);

// A trimmed line: one blank removed in front, every blank at the end.
std::string_view trim_drop_line(std::string_view line);
// The speed text of DORINFO line 5: "2400 BAUD,N,8,1" gives "2400"; a plain number, as hosts of
// today write it ("57600"), is the speed itself.
std::string dorinfo_speed_text(std::string_view line);

// A 4-byte Microsoft Binary Format single-precision number, bytes in file order.
double mbf_single_value(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);
// Minutes from the three time values of the older PCBOARD.SYS: (A + B - C) / 60 rounded,
// 0 when negative, 255 when above 255.
std::int16_t pcboard12_minutes(double a, double b, double c);
