/*
 * Shows the sysop the coming contents of both files and asks for a yes or no. The lines come from
 * control_file_text and settings_file_text, the same functions that make the text to be saved, so
 * screen and files agree except where a long line is cut. The layout rests on fixed rows and on
 * how many lines those functions give. Nothing is written to disk here: confirm_save hands its
 * answer back to the caller.
 */
#include "setup/save_summary.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/screen.h"
#include "platform/dos/text_file.h"
#include "platform/pc_text.h"
#include "setup/control_lines.h"
#include "setup/setup_screen.h"

namespace {

constexpr int LINES_COLUMN = 3;
constexpr int CONTROL_TITLE_ROW = 1;
// The ten control lines start at row 2 and end at row 11, so this is the first free row. Another
// line in control_file_text would run into it, and the rows from here down would have to move.
constexpr int KEPT_LINES_ROW = 12;
constexpr int SETTINGS_TITLE_ROW = 13;
constexpr int QUESTION_ROW = 23;
// A control-file line of 80 characters is shown as far as the screen reaches.
constexpr std::size_t SHOWN_LENGTH = SCREEN_COLUMNS - LINES_COLUMN + 1;
// Fits the longest 16-bit number, "-32768", with its sign.
constexpr std::size_t NUMBER_WIDTH = 6;
constexpr std::string_view ELLIPSIS = "...";

// Matched to the numbers by position alone, so the order must stay that of settings_file_text:
// cash, plays, then the six cards.
constexpr std::array<std::string_view, 8> SETTINGS_MEANINGS = {
    "starting cash for new players", "times allowed to play per day", "value of bonus card #1",
    "value of bonus card #2",        "value of bonus card #3",        "value of bonus card #4",
    "value of bonus card #5",        "value of bonus card #6",
};

// Hands write_line the screen row, the line's index from 0 and its text. With row 14 as the start,
// the third line comes as row 16 and index 2.
void write_file_lines(int row, std::string_view text, auto write_line) {
    TextReader reader(text);
    for (std::size_t i = 0; !reader.at_end(); ++i) {
        write_line(row + static_cast<int>(i), i, reader.read_line());
    }
}

// "then 2 lines of your own, kept as they are: LOGFILE, INACTIVITY", as far as the row reaches;
// a comment shows as its ";". A hand-written keyword may hold a bell or a backspace, which the
// screen would act on: such codes show as "?".
void write_kept_lines(const std::vector<std::string>& kept_lines) {
    if (kept_lines.empty()) return;
    const bool one = kept_lines.size() == 1;
    const std::string head =
        "then " + pc_decimal(static_cast<long long>(kept_lines.size())) +
        (one ? " line of your own, kept as it is: " : " lines of your own, kept as they are: ");
    std::string names;
    for (const std::string& line : kept_lines) {
        if (!names.empty()) names += ", ";
        // A comment has an empty keyword, so it must be tested for first, or its place in the list
        // would be blank.
        names += is_control_comment(line) ? std::string(";") : control_keyword(line);
    }
    std::replace_if(
        names.begin(), names.end(), [](char c) { return pc_code(c) < ' '; }, '?');
    // On 80 columns SHOWN_LENGTH is 78. The head for 2 kept lines takes 44, which leaves 34, so
    // longer names are cut to 31 characters and "..." is added. Both std::min calls keep the
    // unsigned subtractions from wrapping below zero.
    const std::size_t room = SHOWN_LENGTH - std::min(SHOWN_LENGTH, head.size());
    if (names.size() > room)
        names = pc_cut(names, room - std::min(room, ELLIPSIS.size())) + std::string(ELLIPSIS);
    write_at(LINES_COLUMN, KEPT_LINES_ROW, pc_colour::LIGHT_BLUE, head);
    write_colored(pc_colour::CYAN, names);
}

}  // namespace

void draw_save_summary(const SetupAnswers& answers, const std::vector<std::string>& kept_lines) {
    clear_setup_screen();
    write_at(1, CONTROL_TITLE_ROW, pc_colour::WHITE, "TAMBLE.CTL");
    write_colored(pc_colour::LIGHT_BLUE, " will hold these lines:");
    // Called without the kept lines, so that just the ten lines come back; write_kept_lines sums
    // up the others in one row.
    write_file_lines(CONTROL_TITLE_ROW + 1, control_file_text(answers),
                     [](int row, std::size_t, const std::string& line) {
                         write_at(LINES_COLUMN, row, pc_colour::CYAN, pc_cut(line, SHOWN_LENGTH));
                     });
    write_kept_lines(kept_lines);
    write_at(1, SETTINGS_TITLE_ROW, pc_colour::WHITE, "TAMBLE.CFG");
    write_colored(pc_colour::LIGHT_BLUE, " will hold these numbers:");
    write_file_lines(SETTINGS_TITLE_ROW + 1, settings_file_text(answers),
                     [](int row, std::size_t i, const std::string& line) {
                         // Aligns the numbers on the right: "250" gets three blanks in front,
                         // "-32768" none.
                         const std::string padding(
                             NUMBER_WIDTH - std::min(NUMBER_WIDTH, line.size()), ' ');
                         write_at(LINES_COLUMN, row, pc_colour::CYAN, padding + line);
                         if (i < SETTINGS_MEANINGS.size()) {
                             write_colored(pc_colour::LIGHT_BLUE, "  ");
                             write_colored(pc_colour::LIGHT_BLUE, SETTINGS_MEANINGS[i]);
                         }
                     });
    write_at(1, QUESTION_ROW, pc_colour::WHITE, "Write these files? (Y/N) ");
}

bool confirm_save(const SetupAnswers& answers, const std::vector<std::string>& kept_lines) {
    draw_save_summary(answers, kept_lines);
    for (;;) {
        // Another key, or the 0 of an extended one, just leads to the next read; the summary stays
        // up without a redraw.
        switch (read_key_press()) {
            case 'Y':
            case 'y':
            case KEY_ENTER:
                return true;
            case 'N':
            case 'n':
            case KEY_ESCAPE:
                return false;
            default:
                break;
        }
    }
}
