#pragma once
// The local ANSI interpreter: renders the caller's ANSI screen files on the local screen so the
// sysop sees the same picture, and plays ANSI music on the speaker. Its state persists across
// calls, so a sequence may be split over any number of writes.

#include <cstdint>
#include <string_view>

#include "door/ansi_state.h"

struct TextScreen;

struct MusicState {
    std::uint16_t octave = 4;
    double note_length = 0.25;    // fraction of a whole note (L4)
    double articulation = 0.875;  // part of a note's time that sounds (MN)
    double beat_ms = 500;         // a quarter note (T120)
};

extern AnsiState ansi_state;
extern MusicState music_state;

// Program start: music state to its initial values, no sequence pending, bold and blink off, and
// the banner on the local screen.
void ansi_reset();
// Draws on the program's screen with the program's interpreter state.
void ansi_write(std::string_view text);
// Draws on the screen given, with the state given: a test's own screen, or two at once.
void ansi_write_to(TextScreen& target, AnsiState& state, std::string_view text);
// The same with the sixteen-bytes-at-a-time path in plain C++ on every processor, so that tests
// compare it with the one the processor's own instructions give.
void ansi_write_portably(TextScreen& target, AnsiState& state, std::string_view text);
// As ansi_write for a screen nobody sees: the sequences are followed and the music plays, nothing
// is drawn.
void ansi_follow(std::string_view text);
// Plays an ANSI music string on the speaker; returns when it has been played.
void ansi_play(std::string_view music);

// Tests and fuzzers: both records back to their initial values (and no colour sequence
// remembered), nothing written.
void ansi_state_reset();
