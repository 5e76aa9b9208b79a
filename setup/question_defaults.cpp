/*
 * Works out what the setup questions offer as already answered. The text of a control file and of
 * a settings file each go through a reader that fills in the fields it finds and leaves the others
 * alone. Answers already given are first turned back into the text of those two files, so they
 * take the same path as files read from disk.
 */
#include "setup/question_defaults.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/ascii.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/text_file.h"
#include "platform/number_scan.h"
#include "platform/pc_text.h"
#include "setup/control_lines.h"
#include "setup/shipped_samples.h"

namespace {

// The cut applies to a single word and to a whole name alike.
constexpr std::size_t WORD_LENGTH = 80;

// The list number that writes this BBSTYPE word; the first in list order where two share one.
std::string bbs_choice_for(std::string_view word) {
    // Whole lines are compared, so the list's entries must be in upper case with one blank after
    // BBSTYPE to match.
    const std::string line = "BBSTYPE " + pc_upper(word);
    for (int choice : BBS_LIST_ORDER) {
        if (BBS_CHOICES[static_cast<std::size_t>(choice)].bbs_type_line == line) {
            return pc_decimal(choice);
        }
    }
    // A word that is not in the list leaves the question without a choice to offer.
    return {};
}

// A number of the settings file as the game reads it: an optional sign, then decimal digits or
// "$" and hexadecimal digits, the whole run, in 32 bits.
std::optional<std::int64_t> settings_number(std::string_view run) {
    const ScannedNumber number = scan_number(run, NumberDigits::DecimalOrDollarHex);
    // The number must fill the run: 12abc is refused, not read as 12.
    if (number.digit_count == 0 || number.end != run.size()) return std::nullopt;
    const auto magnitude = static_cast<std::int64_t>(number.magnitude);
    // Negated in 64 bits, so -2147483648 passes the range check below while 2147483648 does not.
    const std::int64_t value = number.negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return value;
}

}  // namespace

void read_control_defaults(std::string_view control_text, QuestionDefaults& defaults) {
    // A control file without a MONO line leaves the local screen in colour.
    defaults.mono = std::string(1, 'N');
    TextReader reader(control_text);
    // Every line is read, without stopping at a match, so the last one wins: COMPORT 1 followed by
    // FORCECOM 2 offers 2.
    while (!reader.at_end()) {
        const std::string line = reader.read_line();
        const std::string keyword = control_keyword(line);
        if (keyword.empty()) continue;
        // For "BBSNAME Big Board" the value is "Big" and the rest "Big Board", which is why names
        // take the rest and single settings the value.
        const std::string value = pc_cut(control_line_word(line, 2), WORD_LENGTH);
        const std::string rest = pc_cut(control_line_rest(line), WORD_LENGTH);
        if (keyword == "SYSOPFIRST") {
            defaults.first_name = rest;
        } else if (keyword == "SYSOPLAST") {
            defaults.last_name = rest;
        } else if (keyword == "BBSNAME") {
            defaults.bbs_name = rest;
        } else if (keyword == "BBSTYPE") {
            defaults.bbs_choice = bbs_choice_for(value);
        } else if (keyword == "COMPORT" || keyword == "FORCECOM") {
            defaults.com_port = value;
        } else if (keyword == "MONO") {
            defaults.mono = std::string(1, 'Y');
        } else if (keyword == "COLOR") {
            defaults.mono = std::string(1, 'N');
        }
    }
}

void read_settings_defaults(std::string_view settings_text, QuestionDefaults& defaults) {
    // The order here is the file's order, as its values carry no names. Starting cash must stay
    // first, because index 0 selects the 32-bit case below.
    std::array<std::string*, 2 + BONUS_CARD_COUNT> fields = {&defaults.starting_cash,
                                                             &defaults.plays_per_day};
    for (std::size_t i = 0; i < defaults.bonus_card_values.size(); ++i) {
        fields[2 + i] = &defaults.bonus_card_values[i];
    }
    // Text after the end-of-file character is ignored; without one, find gives npos and the whole
    // text is kept.
    const std::string_view text = settings_text.substr(0, settings_text.find(ascii::SUB));
    std::size_t pos = 0;
    for (std::size_t field = 0; field < fields.size(); ++field) {
        // Line ends count as blanks here, so empty lines between values do not use up a field.
        while (pos < text.size() && pc_code(text[pos]) <= ' ')
            ++pos;
        if (pos >= text.size()) return;  // the rest reads as 0: nothing saved to offer
        const std::size_t run_start = pos;
        while (pos < text.size() && pc_code(text[pos]) > ' ')
            ++pos;
        // Only the first 32 characters of a run are judged, though pos has already passed all of
        // it.
        const std::optional<std::int64_t> value =
            settings_number(text.substr(run_start, std::min<std::size_t>(pos - run_start, 32)));
        // One unreadable value ends the reading: fields before it keep what was read, and it and
        // those after it stay as they were. A readable 40000 becomes -25536 in a 16-bit field.
        if (!value) return;
        // Only the starting cash has 32 bits; the other fields keep their low 16.
        *fields[field] = pc_decimal(
            field == 0 ? *value : static_cast<std::int16_t>(static_cast<std::uint16_t>(*value)));
        // The rest of the line, whatever it holds, is skipped.
        pos = std::min(text.find_first_of("\r\n", pos), text.size());
    }
}

QuestionDefaults current_defaults(const SetupAnswers& answers) {
    QuestionDefaults defaults;
    if (answers.configured) {
        read_control_defaults(control_file_text(answers), defaults);
        read_settings_defaults(settings_file_text(answers), defaults);
        return defaults;
    }
    std::string text;
    const int control = dos_read_file("TAMBLE.CTL", text, SETUP_FILE_LIMIT);
    if (control == dos_error::NONE) read_control_defaults(text, defaults);
    // Only a missing file falls back to the sample. After any other error the control fields, mono
    // included, keep their initial state.
    if (control == dos_error::FILE_NOT_FOUND)
        read_control_defaults(shipped_control_sample(), defaults);
    const int settings = dos_read_file("TAMBLE.CFG", text, SETUP_FILE_LIMIT);
    if (settings == dos_error::NONE) read_settings_defaults(text, defaults);
    if (settings == dos_error::FILE_NOT_FOUND)
        read_settings_defaults(shipped_settings_sample(), defaults);
    return defaults;
}
