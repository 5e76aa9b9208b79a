#pragma once
// The text screen as one message for a watcher: its rows, the cursor and every cell. The watcher
// puts it on its own screen, which its own terminal then shows in that terminal's encoding.

#include <string>
#include <string_view>

std::string watch_screen_payload();
// False (the screen left as it was) for a payload that is no screen.
bool watch_apply_screen(std::string_view payload);
