#pragma once
// The sysop's control file (TAMBLE.CTL) and the door's command-line switches, the rule by which
// set-up reads numbers from text, and the two set-up error reports.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The number rule: blanks in front are skipped; the rest must be, as a whole, an optional sign
// followed by decimal digits or by "$" and hexadecimal digits. Anything else gives 0. The value
// wraps modulo 2^32, so every field keeps exactly the low bits of the written number.
std::uint32_t number_value(std::string_view text);
inline std::uint8_t number_u8(std::string_view text) {
    return static_cast<std::uint8_t>(number_value(text) & 0xFFu);
}
inline std::uint16_t number_u16(std::string_view text) {
    return static_cast<std::uint16_t>(number_value(text) & 0xFFFFu);
}
inline std::int16_t number_i16(std::string_view text) {
    return static_cast<std::int16_t>(number_u16(text));
}
// The value a text writes without "-", saturated at 2^32 - 1 instead of wrapped, so that a field
// can tell a number too large for it from its low bits; nullopt for a value written with "-".
// Text that breaks the rule gives 0, as above.
std::optional<std::uint32_t> number_unwrapped(std::string_view text);

// Words of a control-file line: blanks (code 32) separate, tabs do not. Words and the rest of
// the line are taken up to 80 characters.
std::string line_word(std::string_view line, int n);  // n = 1..3, upper case, "" when missing
std::string line_rest(std::string_view line);         // after the first word, trimmed, as written
int line_word_count(std::string_view line);           // 0 for a comment or blank line

// Sets the defaults, reads the control file (a DOS name), then applies the command line. A
// missing file ends the program with a non-zero exit code; a bad BBSTYPE or STATUS word with 0.
void read_control_file(std::string_view file_name);
// The keyword defaults of the control file.
void set_control_defaults();
// One line of the control file, applied to door_info.
void apply_control_line(std::string_view line);
// The switches /L /M /S /Nnumber /Ppath of the program's parameters.
void apply_command_line();

// A control-file line whose keyword is not in the table stores its words in door_info's
// other_keyword, other_value and other_rest and calls this hook when one is installed.
using OtherKeywordHook = void (*)();
extern OtherKeywordHook other_keyword_hook;

// Reports a set-up error on the local console (bells, "ERROR: " line, 2000 ms) and returns.
void setup_error(std::string_view message);
// setup_error, then the end of the program with exit code 0.
[[noreturn]] void setup_fatal(std::string_view message);

// Exit code after an unreadable control file.
inline constexpr int CONTROL_FILE_MISSING_EXIT = 1;
