/*
 * Turns typed answers into checked values and lines, and those into the text of the two files. The
 * parsing functions return nothing for an answer they cannot take. The two text builders check
 * nothing again: they write whatever the SetupAnswers they are given holds, so values have to be
 * valid before they are stored there.
 */
#include "setup/setup_answers.h"

#include "platform/number_scan.h"
#include "platform/pc_text.h"

SetupAnswers setup_answers;

void reset_setup_answers() {
    // Assigning a fresh object clears `configured` too, so a save after this writes no files until
    // it is set again.
    setup_answers = SetupAnswers{};
}

// RemoteAccess and QuickBBS share the QUICK word: the door reads both drop files alike.
const std::array<BbsChoice, BBS_CHOICE_COUNT> BBS_CHOICES = {{
    {"0 - SpitFire", "BBSTYPE SPITFIRE"},
    {"1 - RemoteAccess", "BBSTYPE QUICK"},
    {"2 - QuickBBS", "BBSTYPE QUICK"},
    {"3 - RBBS v16.1+", "BBSTYPE RBBS"},
    {"4 - WWIV", "BBSTYPE WWIV"},
    {"5 - Phoenix", "BBSTYPE PHOENIX"},
    {"6 - WildCat!", "BBSTYPE WILDCAT"},
    {"7 - PCBoard v12", "BBSTYPE PCB12"},
    {"8 - PCBoard v14", "BBSTYPE PCB14"},
    {"9 - DOOR.SYS format (Tag, WildCat 3.0, etc)", "BBSTYPE DOORSYS"},
    {"10 - DOOR32.SYS format (today's BBS software)", "BBSTYPE DOOR32"},
}};

// Each entry is an index into BBS_CHOICES, so a number missing here could still be typed but would
// not be listed.
const std::array<int, BBS_CHOICE_COUNT> BBS_LIST_ORDER = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 10};

std::string keyword_line(std::string_view keyword, std::string_view answer) {
    std::string line(keyword);
    line += ' ';
    line += pc_cut(answer, SETUP_LINE_LENGTH);
    // The keyword and its blank count towards the limit: after an 8-letter keyword, 71 characters
    // of the answer remain.
    return pc_cut(line, SETUP_LINE_LENGTH);
}

std::optional<std::string> mono_line_for(std::string_view answer) {
    if (answer.empty()) return std::nullopt;
    switch (pc_upcase(answer.front())) {
        case 'Y':
            return "MONO";
        case 'N':
            // The semicolon makes the line a comment, leaving the local screen in colour.
            return ";MONO";
        default:
            return std::nullopt;
    }
}

std::optional<std::int64_t> parse_decimal(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    // Dropping the blanks makes `number.end` count from the sign or first digit: " 12 " becomes
    // "12 ", the scan ends at 2 and the blank takes `pos` to 3, the size. "12x" stops at 2 and is
    // refused.
    text.remove_prefix(pos);
    const ScannedNumber number = scan_number(text, NumberDigits::Decimal);
    if (number.digit_count == 0) return std::nullopt;
    pos = number.end;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    if (pos != text.size()) return std::nullopt;
    const auto magnitude = static_cast<std::int64_t>(number.magnitude);
    return number.negative ? -magnitude : magnitude;
}

std::optional<std::int16_t> parse_whole_number(std::string_view text) {
    const std::optional<std::int64_t> value = parse_decimal(text);
    // The range is checked on the 64-bit value, since after the cast an overflow could no longer
    // be seen.
    if (!value || *value < -32768 || *value > 32767) return std::nullopt;
    return static_cast<std::int16_t>(*value);
}

std::optional<std::string> bbs_type_line_for(std::string_view answer) {
    const std::optional<std::int16_t> choice = parse_whole_number(answer);
    // "-1" and "11" parse as numbers, so this check is what keeps the index inside the table.
    if (!choice || *choice < 0 || *choice >= BBS_CHOICE_COUNT) return std::nullopt;
    return std::string(BBS_CHOICES[static_cast<std::size_t>(*choice)].bbs_type_line);
}

namespace {

void add_dos_line(std::string& text, std::string_view line) {
    text += line;
    text += "\r\n";
}

}  // namespace

std::string control_file_text(const SetupAnswers& answers,
                              const std::vector<std::string>& kept_lines) {
    std::string text;
    add_dos_line(text, answers.first_name_line);
    add_dos_line(text, answers.last_name_line);
    add_dos_line(text, answers.bbs_name_line);
    add_dos_line(text, answers.bbs_type_line);
    add_dos_line(text, answers.com_port_line);
    add_dos_line(text, answers.mono_line);
    // The door's status line in white on blue; COLOR1 counts a DORINFO graphics value one level
    // higher.
    add_dos_line(text, "STATUS ON");
    add_dos_line(text, "STATFORE 15");
    add_dos_line(text, "STATBACK 1");
    add_dos_line(text, "COLOR1");
    // These go last, and the door lets later lines win, so a kept line repeating a keyword from
    // above would override the answer.
    for (const std::string& line : kept_lines)
        add_dos_line(text, line);
    return text;
}

std::string settings_file_text(const SetupAnswers& answers) {
    std::string text;
    // The numbers carry no keyword, only their position: cash comes first, although the struct
    // declares plays per day before it.
    add_dos_line(text, pc_decimal(answers.starting_cash));
    add_dos_line(text, pc_decimal(answers.plays_per_day));
    for (std::int16_t value : answers.bonus_card_values)
        add_dos_line(text, pc_decimal(value));
    return text;
}
