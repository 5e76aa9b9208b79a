#pragma once
// The answer each question offers before the sysop types: what TAMBLE.CTL and TAMBLE.CFG hold
// now, read back the way the door reads them, so that Enter keeps a setting unchanged. After the
// questions have run once in this run, the answers held in memory are offered instead.

#include <array>
#include <string>
#include <string_view>

#include "setup/setup_answers.h"

// Each answer as it would be typed; empty where nothing is saved.
struct QuestionDefaults {
    std::string first_name;
    std::string last_name;
    std::string bbs_name;
    std::string com_port;
    std::string mono;        // "Y" or "N"
    std::string bbs_choice;  // the number on the BBS list
    std::string plays_per_day;
    std::string starting_cash;
    std::array<std::string, BONUS_CARD_COUNT> bonus_card_values;
};

// The names, port, monochrome choice and BBS kind of a control file's text, later lines winning
// as they do for the door.
void read_control_defaults(std::string_view control_text, QuestionDefaults& defaults);
// The game's numbers of a settings file's text, by the game's own reading rule; a value it
// could not read ends the defaults there.
void read_settings_defaults(std::string_view settings_text, QuestionDefaults& defaults);

// The defaults for the next round of questions: the held answers once configured, else the two
// files in the current directory; a missing one offers the shipped sample's values, an
// unreadable one nothing.
QuestionDefaults current_defaults(const SetupAnswers& answers);
