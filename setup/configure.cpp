#include "setup/configure.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console/screen.h"
#include "setup/setup_answers.h"
#include "setup/setup_screen.h"

namespace {

constexpr std::array<std::string_view, 3> BANNER_ROWS = {
    "\xD6\xC4\xB7\xD6\xC4\xB7\xD6\xB7\xD6\xD6\xC4\xB7\xD6\xD6\xC4\xB7\xD6 "
    "\xD6\xD6\xC4\xB7\xD6\xC4\xB7\xC4\xD2\xC4\xD6\xD6\xC4\xB7\xD6\xB7\xD6",
    "\xBA  \xBA \xBA\xBA\xBA\xBA\xC7\xC4 \xBA\xBA\xC4\xB7\xBA \xBA\xC7\xD2\xBD\xC7\xC4\xB6 "
    "\xBA \xBA\xBA \xBA\xBA\xBA\xBA",
    "\xD3\xC4\xBD\xD3\xC4\xBD\xD3\xD3\xBD\xD3  \xD3\xD3\xC4\xBD\xD3\xC4\xBD\xD3\xD3\xC4\xBD "
    "\xBD \xD3 \xD3\xD3\xC4\xBD\xD3\xD3\xBD",
};
constexpr std::array<int, 3> BANNER_COLORS = {pc_colour::LIGHT_CYAN, pc_colour::CYAN,
                                              pc_colour::LIGHT_BLUE};
constexpr std::array<std::string_view, 3> BANNER_TEXT = {
    "Please  fill  out  all the  necessary",
    "information   that  applies  to  your",
    "BBS Software and your specifications.",
};

constexpr int NAME_COLUMN = 20;
constexpr int LIST_COLUMN = 15;
constexpr int SETTINGS_COLUMN = 15;
constexpr int BBS_LIST_FIRST_ROW = 7;
constexpr int BBS_TYPE_ROW = 18;

std::string ask_text(int row, std::string_view prompt) {
    screen_text_color(pc_colour::WHITE);
    write_prompt_at(NAME_COLUMN, row, prompt);
    return read_answer();
}

// A number question asked again at the same place until the answer is a 16-bit whole number.
std::int16_t ask_number(int row, std::string_view prompt) {
    for (;;) {
        screen_text_color(pc_colour::WHITE);
        write_prompt_at(SETTINGS_COLUMN, row, prompt);
        if (const std::optional<std::int16_t> value = parse_whole_number(read_answer())) {
            return *value;
        }
    }
}

}  // namespace

void draw_configuration_banner() {
    clear_setup_screen();
    draw_frame(1, 1, 80, 5);
    for (std::size_t i = 0; i < BANNER_ROWS.size(); ++i) {
        const int row = 2 + static_cast<int>(i);
        write_at(3, row, BANNER_COLORS[i], BANNER_ROWS[i]);
        write_at(40, row, pc_colour::WHITE, BANNER_TEXT[i]);
    }
}

void ask_system_questions() {
    setup_answers.first_name_line =
        keyword_line("SYSOPFIRST", ask_text(7, "Enter Sysop's First Name: "));
    setup_answers.last_name_line =
        keyword_line("SYSOPLAST", ask_text(9, "Enter Sysop's Last Name: "));
    setup_answers.bbs_name_line = keyword_line("BBSNAME", ask_text(11, "Enter BBS Name: "));
    // The port stays text: the door reads it by its own number rule.
    setup_answers.com_port_line = keyword_line("COMPORT", ask_text(13, "Enter ComPort: "));
    for (;;) {
        if (std::optional<std::string> line =
                mono_line_for(ask_text(15, "Do you run in Mononchrome? (Y/N) "))) {
            setup_answers.mono_line = *line;
            return;
        }
    }
}

void ask_bbs_type() {
    screen_text_color(pc_colour::WHITE);
    // The list stands in screen order 1..9, then 0.
    for (int i = 0; i < BBS_CHOICE_COUNT; ++i) {
        const std::size_t choice = static_cast<std::size_t>((i + 1) % BBS_CHOICE_COUNT);
        write_at(LIST_COLUMN, BBS_LIST_FIRST_ROW + i, pc_colour::WHITE, BBS_CHOICES[choice].label);
    }
    // The prompt asked again keeps the colour the answer left, cyan.
    for (;;) {
        write_prompt_at(LIST_COLUMN, BBS_TYPE_ROW, "Enter BBS Type: ");
        if (std::optional<std::string> line = bbs_type_line_for(read_answer())) {
            setup_answers.bbs_type_line = *line;
            return;
        }
    }
}

void ask_game_settings() {
    setup_answers.plays_per_day = ask_number(7, "Times allowed to play per day?: ");
    setup_answers.starting_cash = ask_number(8, "Starting cash for new players?: ");
    for (std::size_t i = 0; i < setup_answers.bonus_card_values.size(); ++i) {
        const std::string prompt = "Value of Bonus Card #" + std::to_string(i + 1) + "?: ";
        setup_answers.bonus_card_values[i] = ask_number(10 + static_cast<int>(i), prompt);
    }
}

void configure() {
    draw_configuration_banner();
    clear_work_area();
    setup_answers.configured = true;
    ask_system_questions();
    clear_work_area();
    ask_bbs_type();
    clear_work_area();
    ask_game_settings();
}
