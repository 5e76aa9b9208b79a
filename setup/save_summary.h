#pragma once
// What X is about to write, shown before it writes: the ten lines of TAMBLE.CTL as they will
// stand in the file, a line that names the sysop's own lines kept after them, and the eight
// numbers of TAMBLE.CFG with their meaning, then a last word from the sysop.

#include <string>
#include <vector>

#include "setup/setup_answers.h"

void draw_save_summary(const SetupAnswers& answers, const std::vector<std::string>& kept_lines);
// Draws the summary and waits for Y or Enter (write the files) or N or Esc (back to the menu,
// answers kept); other keys are ignored.
bool confirm_save(const SetupAnswers& answers, const std::vector<std::string>& kept_lines);
