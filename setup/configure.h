#pragma once
// The configuration questions (menu key C): the sysop's and the BBS's names, the port and the
// monochrome choice, the BBS kind, then the game's numbers. The answers go to setup_answers;
// nothing is written to disk here.

void configure();

// The steps of configure, each on the work area below the banner, for tests.
void draw_configuration_banner();
void ask_system_questions();
void ask_bbs_type();
void ask_game_settings();
