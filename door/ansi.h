#pragma once
// The local ANSI interpreter: renders the caller's ANSI screen files on the local screen so the
// sysop sees the same picture, and plays ANSI music on the speaker. Its state persists across
// calls, so a sequence may be split over any number of writes.

#include <string_view>

void ansi_reset();
void ansi_write(std::string_view text);
void ansi_play(std::string_view music);
