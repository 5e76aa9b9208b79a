/*
 * Draws the menu and turns one key press into one action, over and over. run_setup starts from
 * empty answers and no closing messages, then redraws the whole menu before each key, because the
 * screens an action leaves behind would otherwise stay. Its loop has no exit of its own: the
 * program ends inside an action, and one that returns, such as a save turned down, leads back to
 * the menu.
 */
#include "setup/main_menu.h"

#include <string_view>

#include "platform/console/screen.h"
#include "platform/pc_text.h"
#include "setup/configure.h"
#include "setup/setup_answers.h"
#include "setup/setup_files.h"
#include "setup/setup_screen.h"

namespace {

// "[K] " in light blue and white, then the entry's text in cyan.
void write_entry(int row, char letter, std::string_view text) {
    write_at(3, row, pc_colour::LIGHT_BLUE, "[");
    write_colored(pc_colour::WHITE, std::string(1, letter));
    write_colored(pc_colour::LIGHT_BLUE, "] ");
    write_colored(pc_colour::CYAN, text);
}

[[noreturn]] void quit_setup() {
    clear_setup_screen();
    // The message has to come before finish_setup, which repeats the collected closing messages
    // after it closes the console.
    show_completed();
    finish_setup(0);
}

}  // namespace

// The key is folded to upper case first, so 'c' and 'C' both configure. The 0 that read_key_press
// gives for an extended key ends in Redraw.
MenuAction menu_action(std::uint8_t key) {
    switch (pc_upcase(static_cast<char>(key))) {
        case 'C':
            return MenuAction::Configure;
        case 'R':
            return MenuAction::Reset;
        case 'Q':
            return MenuAction::Quit;
        case 'X':
            return MenuAction::Save;
        default:
            return MenuAction::Redraw;
    }
}

void draw_main_menu() {
    clear_setup_screen();
    draw_frame(1, 1, 80, 18);
    write_at(3, 3, pc_colour::WHITE, "Tamble");
    screen_write(" Configuration/Utility Program");
    write_entry(6, 'C', "Configure Tamble to your system and your preferences.  Creates");
    write_at(7, 7, pc_colour::WHITE, "TAMBLE.CTL");
    write_colored(pc_colour::CYAN, " and ");
    write_colored(pc_colour::WHITE, "TAMBLE.CFG");
    write_colored(pc_colour::CYAN, " files.");
    write_entry(12, 'R', "Reset Tamble (including Overall Winners).");
    write_entry(14, 'Q', "Quit without saving Configuration Files.");
    write_entry(16, 'X', "Exit and Save the Configuration Files");
    screen_goto(78, 17);
}

void run_setup() {
    screen_set_cursor(CursorShape::Hidden);
    reset_setup_answers();
    forget_closing_messages();
    for (;;) {
        draw_main_menu();
        switch (menu_action(read_key_press())) {
            case MenuAction::Configure:
                configure();
                break;
            case MenuAction::Reset:
                reset_scores();
                break;
            case MenuAction::Quit:
                // No break is needed: quit_setup is [[noreturn]], so control cannot fall into
                // Save.
                quit_setup();
            case MenuAction::Save:
                save_configuration();
                break;
            case MenuAction::Redraw:
                break;
        }
    }
}
