/*
 * Draws messages and prompts on one fixed screen row, and turns keys and amounts into the form the
 * game uses. A prompt takes several calls in order: the line is cleared, the text written from
 * column 1, then its key letters filled in. The routines that colour the bar blue set the
 * background back to black before they return.
 */
#include "game/message_bar.h"

#include "door/terminal.h"
#include "platform/clock.h"
#include "platform/pc_colours.h"
#include "platform/pc_text.h"

namespace {
constexpr int MESSAGE_BAR_WIDTH = 71;
}  // namespace

std::string format_amount(std::int32_t amount) {
    // Widened first: the negation of the smallest 32-bit value does not fit in 32 bits.
    const std::int64_t value = amount;
    const std::string digits = pc_decimal(value < 0 ? -value : value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains: 1234567 gets one with 6
        // left and one with 3 left. The test on i keeps 123456 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return value < 0 ? "-" + grouped : grouped;
}

void clear_message_line() {
    door_goto(1, MESSAGE_ROW);
    door_back(pc_colour::BLUE);
    door_writeln(std::string(MESSAGE_BAR_WIDTH, ' '));
    door_back(pc_colour::BLACK);
}

void write_message(int colour, std::string_view text, std::int64_t pause_ms) {
    door_goto(1, MESSAGE_ROW);
    door_fore(colour);
    door_back(pc_colour::BLUE);
    door_write(text);
    clock_pause(pause_ms);
    door_back(pc_colour::BLACK);
}

void write_prompt_keys(std::string_view prompt, std::string_view letters,
                       std::string_view closing) {
    door_fore(pc_colour::WHITE);
    std::size_t bracket = prompt.find('[');
    for (char letter : letters) {
        if (bracket == std::string_view::npos) break;
        // The index counts from 0 and columns from 1, so a "[" at index 5 stands in column 6 and
        // its gap is column 7. This holds only for a prompt written from column 1.
        door_goto(static_cast<int>(bracket) + 2, MESSAGE_ROW);
        door_write(std::string(1, letter));
        bracket = prompt.find('[', bracket + 1);
    }
    door_fore(pc_colour::LIGHT_CYAN);
    // No cursor move comes first, so the closing text starts right after the last letter filled
    // in.
    door_write(closing);
}

void press_any_key() {
    door_writeln("");
    door_fore(pc_colour::WHITE);
    door_write("Press [");
    door_fore(pc_colour::LIGHT_BLUE);
    door_write("ANY KEY");
    door_fore(pc_colour::WHITE);
    door_write("] to Continue:");
    door_read_key();
}

char read_higher_lower_key() {
    const char key = door_read_key();
    // The cursor keys are compared before the upper-casing, on the key as it was read.
    if (key == CURSOR_UP_KEY) return 'H';
    if (key == CURSOR_DOWN_KEY) return 'L';
    return pc_upcase(key);
}
