#pragma once
// What the sysop's hot keys run: the chat, the DOS shell and the help box, and the one copy of
// the local screen that the help box and the shell put back.

#include <string>

void door_chat();
void door_shell();
void door_hotkey_help();
// The help box itself, on the local screen from the text area's top.
void draw_hotkey_help();
// The same keys as plain lines of text, for a sysop without a terminal ("tamble ? | less").
std::string hotkey_help_text();
void save_screen();
void restore_screen();
