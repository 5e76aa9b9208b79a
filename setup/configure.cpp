/*
 * Asks the setup questions on three screens that share one work area below a fixed banner, and
 * stores the result as a whole. Each question goes through ask, which repeats it until a check
 * from answer_checks accepts the text or the sysop presses Esc. Accepted values go into a working
 * copy of setup_answers, and a false return from a step makes configure leave without storing that
 * copy. The banner has to be drawn first, because it clears the screen and writes the key hint
 * that the later steps leave standing.
 */
#include "setup/configure.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console/screen.h"
#include "setup/answer_checks.h"
#include "setup/question_defaults.h"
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
// Indexed together with BANNER_ROWS and BANNER_TEXT, so the three arrays must keep the same
// length.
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
// The list grows downwards from here and the prompt stands on row 18, so rows 7 to 17 have space
// for eleven labels; a longer list would run into the prompt.
constexpr int BBS_LIST_FIRST_ROW = 7;
constexpr int BBS_TYPE_ROW = 18;
constexpr int HINT_ROW = 24;
constexpr std::string_view HINT =
    "Enter keeps the answer shown, typing replaces it, Esc returns to the menu.";

// One question, asked at the same place until its check takes the answer; each answer not
// taken shows its reason. The prompt is written in `first_color`, then in `again_color`.
// Nothing when the sysop presses Esc.
template <typename Check>
auto ask(int column, int row, std::string_view prompt, std::string_view offered, Check check,
         int first_color = pc_colour::WHITE, int again_color = pc_colour::WHITE)
    -> decltype(check(std::string_view{}).value) {
    // The return type is the check's own optional value, so one loop serves both text and number
    // questions, and an empty result can only mean Esc.
    screen_text_color(first_color);
    for (;;) {
        write_prompt_at(column, row, prompt);
        // The same default is offered on each try, so a refused answer does not become the next
        // suggestion.
        const std::optional<std::string> answer = read_answer(offered);
        if (!answer) return std::nullopt;
        auto checked = check(*answer);
        // Called before the result is tested, so an accepted answer passes its empty reason here
        // as well.
        show_reason(column, checked.reason);
        if (checked.value) return checked.value;
        screen_text_color(again_color);
    }
}

// `line` is written only once a name is accepted; on Esc it keeps what the caller had in it.
bool ask_name(int row, std::string_view prompt, std::string_view keyword, std::string_view offered,
              std::string& line) {
    const std::optional<std::string> name = ask(NAME_COLUMN, row, prompt, offered, check_name);
    if (!name) return false;
    line = keyword_line(keyword, *name);
    return true;
}

bool ask_game_number(int row, std::string_view prompt, GameNumber field, std::string_view offered,
                     std::int16_t& value) {
    // The lambda binds the field, because ask calls its check with the text alone.
    const std::optional<std::int16_t> answer =
        ask(SETTINGS_COLUMN, row, prompt, offered,
            [field](std::string_view text) { return check_game_number(field, text); });
    if (!answer) return false;
    value = *answer;
    return true;
}

}  // namespace

void draw_configuration_banner() {
    clear_setup_screen();
    draw_frame(1, 1, 80, 5);
    for (std::size_t i = 0; i < BANNER_ROWS.size(); ++i) {
        // Rows 2 to 4, between the frame's top and bottom edges on rows 1 and 5.
        const int row = 2 + static_cast<int>(i);
        write_at(3, row, BANNER_COLORS[i], BANNER_ROWS[i]);
        write_at(40, row, pc_colour::WHITE, BANNER_TEXT[i]);
    }
    // Below the work area, so it stays through the three screens of questions.
    write_at(3, HINT_ROW, pc_colour::LIGHT_BLUE, HINT);
}

// The || chain stops at the first Esc, so later questions are not asked. Answers accepted before
// that are already in `answers`, which is why a caller must discard it when this returns false.
bool ask_system_questions(SetupAnswers& answers, const QuestionDefaults& offered) {
    if (!ask_name(7, "Enter Sysop's First Name: ", "SYSOPFIRST", offered.first_name,
                  answers.first_name_line) ||
        !ask_name(9, "Enter Sysop's Last Name: ", "SYSOPLAST", offered.last_name,
                  answers.last_name_line) ||
        !ask_name(11, "Enter BBS Name: ", "BBSNAME", offered.bbs_name, answers.bbs_name_line)) {
        return false;
    }
    const std::optional<std::string> port =
        ask(NAME_COLUMN, 13, "Enter ComPort: ", offered.com_port, check_com_port);
    if (!port) return false;
    answers.com_port_line = keyword_line("COMPORT", *port);
    const std::optional<std::string> mono =
        ask(NAME_COLUMN, 15, "Do you run in Mononchrome? (Y/N) ", offered.mono, check_mono);
    if (!mono) return false;
    // check_mono already returns the complete line, so unlike the port it gets no keyword added
    // here.
    answers.mono_line = *mono;
    return true;
}

bool ask_bbs_type(SetupAnswers& answers, const QuestionDefaults& offered) {
    for (std::size_t i = 0; i < BBS_LIST_ORDER.size(); ++i) {
        // Position on screen and choice number are separate: the i-th row shows the label of
        // choice BBS_LIST_ORDER[i]. Each entry must therefore be a valid index into BBS_CHOICES.
        const std::size_t choice = static_cast<std::size_t>(BBS_LIST_ORDER[i]);
        write_at(LIST_COLUMN, BBS_LIST_FIRST_ROW + static_cast<int>(i), pc_colour::WHITE,
                 BBS_CHOICES[choice].label);
    }
    // The prompt asked again keeps the colour the answer left, cyan.
    const std::optional<std::string> line =
        ask(LIST_COLUMN, BBS_TYPE_ROW, "Enter BBS Type: ", offered.bbs_choice, check_bbs_type,
            pc_colour::WHITE, pc_colour::CYAN);
    if (!line) return false;
    answers.bbs_type_line = *line;
    return true;
}

bool ask_game_settings(SetupAnswers& answers, const QuestionDefaults& offered) {
    if (!ask_game_number(7, "Times allowed to play per day?: ", GameNumber::PlaysPerDay,
                         offered.plays_per_day, answers.plays_per_day) ||
        !ask_game_number(8, "Starting cash for new players?: ", GameNumber::StartingCash,
                         offered.starting_cash, answers.starting_cash)) {
        return false;
    }
    for (std::size_t i = 0; i < answers.bonus_card_values.size(); ++i) {
        const std::string prompt = "Value of Bonus Card #" + std::to_string(i + 1) + "?: ";
        // Card numbers shown start at 1 while the array starts at 0: i = 0 asks for card #1 on row
        // 10, i = 1 for card #2 on row 11. Row 9 stays blank after the two settings above.
        if (!ask_game_number(10 + static_cast<int>(i), prompt, GameNumber::BonusCardValue,
                             offered.bonus_card_values[i], answers.bonus_card_values[i])) {
            return false;
        }
    }
    return true;
}

void configure() {
    // Taken once, before any question, so the defaults come from the settings held at the start
    // and not from answers given during this round.
    const QuestionDefaults offered = current_defaults(setup_answers);
    // The round's answers are kept only when every question has been answered: Esc leaves
    // whatever was held before as it was.
    SetupAnswers answers = setup_answers;
    draw_configuration_banner();
    // Each step starts writing at row 7 again, so the previous screen's prompts have to be cleared
    // before the next step.
    clear_work_area();
    if (!ask_system_questions(answers, offered)) return;
    clear_work_area();
    if (!ask_bbs_type(answers, offered)) return;
    clear_work_area();
    if (!ask_game_settings(answers, offered)) return;
    // Set on the copy just before it is stored, so an abandoned round cannot mark the setup as
    // configured.
    answers.configured = true;
    setup_answers = answers;
}
