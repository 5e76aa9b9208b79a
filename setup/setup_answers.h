#pragma once
// What tambleset holds while it runs: the sysop's answers, kept as the lines and numbers they
// become in TAMBLE.CTL and TAMBLE.CFG, and the rules that turn typed text into them. Everything
// here is pure; the screens that ask the questions live in configure.cpp.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A control-file line: the keyword, its blank and the answer.
inline constexpr std::size_t SETUP_LINE_LENGTH = 80;
// The BBS list offers the choices 0 to 10: the nine kinds of old, with RemoteAccess and QuickBBS
// sharing a word, and DOOR32.SYS, the drop file of today's BBS software.
inline constexpr int BBS_CHOICE_COUNT = 11;
inline constexpr int BONUS_CARD_COUNT = 6;
// TAMBLE.CTL and TAMBLE.CFG are a few hundred bytes; a file past this is not one of them.
inline constexpr std::size_t SETUP_FILE_LIMIT = 1 << 20;

struct SetupAnswers {
    // Saving writes nothing unless the questions ran in this run.
    bool configured = false;
    std::string first_name_line;
    std::string last_name_line;
    std::string bbs_name_line;
    std::string bbs_type_line;
    std::string com_port_line;
    std::string mono_line;
    std::int16_t plays_per_day = 0;
    std::int16_t starting_cash = 0;
    std::array<std::int16_t, BONUS_CARD_COUNT> bonus_card_values{};
};

extern SetupAnswers setup_answers;
void reset_setup_answers();

// The BBS list as the sysop sees it, and the control-file line of each choice.
struct BbsChoice {
    std::string_view label;
    std::string_view bbs_type_line;
};
// Indexed by the choice number typed (0..10), not by screen order.
extern const std::array<BbsChoice, BBS_CHOICE_COUNT> BBS_CHOICES;
// The choice numbers in the order the list shows them: 1..9, then 0, then 10.
extern const std::array<int, BBS_CHOICE_COUNT> BBS_LIST_ORDER;

// "KEYWORD answer": the answer cut to 80 characters, then the whole line cut to 80.
std::string keyword_line(std::string_view keyword, std::string_view answer);

// The monochrome answer: its first character in upper case decides; anything but Y or N (an
// empty answer included) gives no line, so the question is asked again.
std::optional<std::string> mono_line_for(std::string_view answer);

// A whole number typed by the sysop: blanks around it, an optional sign and decimal digits.
// Anything else gives nothing. A long run of digits is held at NUMBER_SCAN_CAP, out of every
// range, so it cannot overflow.
std::optional<std::int64_t> parse_decimal(std::string_view text);
// The same, and a value that fits 16 bits: a value that wrapped would silently turn a starting
// cash of 50000 into a negative bankroll.
std::optional<std::int16_t> parse_whole_number(std::string_view text);

// The BBSTYPE line for a typed choice; nothing for a choice off the list.
std::optional<std::string> bbs_type_line_for(std::string_view answer);

// The file contents to write, DOS text with CR LF after every line. The control file's ten lines
// come first, always in their one layout; `kept_lines` (the sysop's own lines of the file already
// there) follow them.
std::string control_file_text(const SetupAnswers& answers,
                              const std::vector<std::string>& kept_lines = {});
std::string settings_file_text(const SetupAnswers& answers);
