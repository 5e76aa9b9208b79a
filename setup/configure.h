#pragma once
// The configuration questions (menu key C): the sysop's and the BBS's names, the port and the
// monochrome choice, the BBS kind, then the game's numbers. Each offers the setting saved
// before; Esc goes back to the menu. The answers go to setup_answers only when all are given;
// nothing is written to disk here.

#include "setup/question_defaults.h"
#include "setup/setup_answers.h"

void configure();

// The steps of configure, each on the work area below the banner, for tests. Each fills its
// part of `answers` and is false when the sysop pressed Esc.
void draw_configuration_banner();
bool ask_system_questions(SetupAnswers& answers, const QuestionDefaults& offered);
bool ask_bbs_type(SetupAnswers& answers, const QuestionDefaults& offered);
bool ask_game_settings(SetupAnswers& answers, const QuestionDefaults& offered);
