#include "setup/setup_screen.h"

#include <cstdio>

#include "platform/console/console.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/console/terminal_text.h"
#include "platform/pc_colours.h"
#include "platform/pc_text.h"
#include "platform/process.h"

namespace {

constexpr int WORK_AREA_TOP = 6;
constexpr int WORK_AREA_BOTTOM = 23;
// Below every question of the three screens, inside the work area, so each clearing wipes it.
constexpr int REASON_ROW = 20;
constexpr std::uint8_t KEY_BACKSPACE = ascii::BS;
// Longest line the line editor takes; the answers keep at most 80 of it.
constexpr std::size_t ANSWER_LENGTH = 80;

namespace box = pc_box;

// Kept in their colours, to be written again once the screen is given back.
std::vector<TerminalTextRun> closing_runs;

// Without a terminal no sysop can ever answer: ending beats waiting for ever.
void require_keys() {
    // A key already waiting is enough to go on, even with no terminal attached.
    if (console_attached() || keyboard_key_pressed()) return;
    std::fputs("tambleset: it needs a terminal to ask its questions on.\n", stderr);
    finish_setup(1);
}

}  // namespace

void clear_setup_screen() {
    screen_text_background(pc_colour::BLACK);
    screen_clear_window();
}

void write_colored(int color, std::string_view text) {
    screen_text_color(color);
    screen_write(text);
}

void write_at(int column, int row, int color, std::string_view text) {
    screen_goto(column, row);
    write_colored(color, text);
}

void draw_frame(int left, int top, int right, int bottom) {
    // The edge leaves out the two corners: columns 1 to 80 need 78 characters between them.
    const std::string edge(static_cast<std::size_t>(right - left - 1), box::HORIZONTAL);
    write_at(left, top, pc_colour::LIGHT_BLUE, box::TOP_LEFT + edge + box::TOP_RIGHT);
    for (int row = top + 1; row < bottom; ++row) {
        write_at(left, row, pc_colour::LIGHT_BLUE, std::string(1, box::VERTICAL));
        write_at(right, row, pc_colour::LIGHT_BLUE, std::string(1, box::VERTICAL));
    }
    write_at(left, bottom, pc_colour::LIGHT_BLUE, box::BOTTOM_LEFT + edge + box::BOTTOM_RIGHT);
}

// Blanks rows 6 to 23 at full width, so that a heading above them stays.
void clear_work_area() {
    const std::string blanks(SCREEN_COLUMNS, ' ');
    for (int row = WORK_AREA_BOTTOM; row >= WORK_AREA_TOP; --row) {
        screen_goto(1, row);
        screen_write(blanks);
    }
}

std::uint8_t read_key_press() {
    require_keys();
    const std::uint8_t key = keyboard_read_key();
    // An extended key comes as 0 and then a second code. That code has to be taken off here, or
    // the next read would see it as a key of its own: F9 sends 67, which is also 'C'.
    if (key == 0 && keyboard_key_pressed()) keyboard_read_key();
    return key;
}

// Starts with the offered text as if it had been typed. Enter returns it unchanged, a first
// printable key replaces it whole, and a first Backspace begins editing it: with "250" offered, 5
// gives "5", but Backspace and then 5 gives "255". Esc returns nullopt, which differs from the
// empty string of Enter on an empty line.
std::optional<std::string> read_answer(std::string_view offered) {
    screen_text_color(pc_colour::CYAN);
    std::string line(pc_cut(offered, ANSWER_LENGTH));
    screen_write(line);
    bool untouched = !line.empty();
    // Shortens the text and the screen together: step back, overwrite with a blank, step back
    // again. The line must not be empty, as pop_back needs a character.
    auto erase_last = [&line] {
        line.pop_back();
        screen_write("\x08 \x08");
    };
    for (;;) {
        require_keys();
        const std::uint8_t key = keyboard_read_key();
        if (key == 0) {  // an extended key has no place in a typed line
            if (keyboard_key_pressed()) keyboard_read_key();
            continue;
        }
        if (key == KEY_ESCAPE) return std::nullopt;
        if (key == KEY_ENTER) break;
        if (key == KEY_BACKSPACE) {
            untouched = false;
            if (!line.empty()) erase_last();
            continue;
        }
        // Control codes are dropped. The key is unsigned, so codes from 128 up pass and are kept
        // as characters.
        if (key < ' ') continue;
        if (untouched) {
            while (!line.empty())
                erase_last();
            untouched = false;
        }
        // A full line ignores more characters, while Backspace, Enter and Esc still work because
        // they are handled above.
        if (line.size() >= ANSWER_LENGTH) continue;
        line += static_cast<char>(key);
        screen_write_char(key);
    }
    screen_writeln("");
    return line;
}

// Colour and cursor are put back at the end, so the question being asked can carry on where it
// was. The row is cleared from column 1 first, so nothing of a longer earlier reason remains.
void show_reason(int column, std::string_view reason) {
    const int color = screen_fore();
    const int column_was = screen_where_x();
    const int row_was = screen_where_y();
    screen_goto(1, REASON_ROW);
    screen_clear_eol();
    write_at(column, REASON_ROW, pc_colour::LIGHT_RED, reason);
    screen_text_color(color);
    screen_goto(column_was, row_was);
}

void write_prompt_at(int column, int row, std::string_view prompt) {
    screen_goto(column, row);
    screen_write(prompt);
    // Wipes what stood to the right of the prompt, such as an answer typed there before.
    screen_clear_eol();
}

void show_bullet_message(std::string_view text) {
    write_colored(pc_colour::WHITE, std::string(1, SQUARE_BULLET));
    write_colored(pc_colour::LIGHT_BLUE, text);
    screen_writeln("");
    screen_writeln("");
    closing_runs.push_back({pc_colour::WHITE, std::string(1, SQUARE_BULLET)});
    closing_runs.push_back({pc_colour::LIGHT_BLUE, std::string(text) + "\n\n"});
}

void show_completed() {
    show_bullet_message(" Tamble Configuration Completed.");
}

std::string closing_messages() {
    std::string text;
    for (const TerminalTextRun& run : closing_runs)
        text += run.text;
    return text;
}

void forget_closing_messages() {
    closing_runs.clear();
}

// A host terminal gives back the screen it had before (its alternate screen goes), taking the
// closing messages with it: they are written again on the terminal's own screen.
void finish_setup(int code) {
    screen_set_cursor(CursorShape::Underline);
    const bool shown_on_a_terminal = console_attached();
    console_close();
    if (shown_on_a_terminal) terminal_text_write(closing_runs);
    end_program(code);
}
