#include "door/ansi.h"

#include "platform/console/screen.h"

// Placeholder until the interpreter lands: plain text on the local screen.
void ansi_reset() {}
void ansi_write(std::string_view text) { screen_write(text); }
void ansi_play(std::string_view) {}
