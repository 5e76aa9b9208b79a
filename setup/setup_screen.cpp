#include "setup/setup_screen.h"

#include <cstdio>

#include "platform/console/console.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/pc_colours.h"
#include "platform/pc_text.h"
#include "platform/process.h"

namespace {

constexpr int WORK_AREA_TOP = 6;
constexpr int WORK_AREA_BOTTOM = 23;
// Longest line the line editor takes; the answers keep at most 80 of it.
constexpr std::size_t ANSWER_LENGTH = 80;

namespace box = pc_box;

// Without a terminal no sysop can ever answer: ending beats waiting for ever.
void require_keys() {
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
    const std::string edge(static_cast<std::size_t>(right - left - 1), box::HORIZONTAL);
    write_at(left, top, pc_colour::LIGHT_BLUE, box::TOP_LEFT + edge + box::TOP_RIGHT);
    for (int row = top + 1; row < bottom; ++row) {
        write_at(left, row, pc_colour::LIGHT_BLUE, std::string(1, box::VERTICAL));
        write_at(right, row, pc_colour::LIGHT_BLUE, std::string(1, box::VERTICAL));
    }
    write_at(left, bottom, pc_colour::LIGHT_BLUE, box::BOTTOM_LEFT + edge + box::BOTTOM_RIGHT);
}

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
    if (key == 0 && keyboard_key_pressed()) keyboard_read_key();
    return key;
}

std::string read_answer() {
    screen_text_color(pc_colour::CYAN);
    require_keys();
    return console_read_line(ANSWER_LENGTH);
}

void write_prompt_at(int column, int row, std::string_view prompt) {
    screen_goto(column, row);
    screen_write(prompt);
    screen_clear_eol();
}

void show_bullet_message(std::string_view text) {
    write_colored(pc_colour::WHITE, std::string(1, SQUARE_BULLET));
    write_colored(pc_colour::LIGHT_BLUE, text);
    screen_writeln("");
    screen_writeln("");
}

void show_completed() {
    show_bullet_message(" Tamble Configuration Completed.");
}

void finish_setup(int code) {
    screen_set_cursor(CursorShape::Underline);
    end_program(code);
}
