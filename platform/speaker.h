#pragma once
// The PC speaker: a tone of some frequency on, or off; the time a tone lasts passes on the
// clock. The back end is chosen by TAMBLE_SPEAKER: off (default), or wav:FILE, which writes what
// would have sounded as a square wave. Tests record the tones.

#include <cstdint>
#include <vector>

void speaker_init();
void speaker_tone(unsigned hertz);
void speaker_off();
// A short beep for the bell character (7) on the local screen: the bell of the terminal that
// shows the screen, which registers it when it opens (none: the beep is silent).
void speaker_beep();
using BellProc = void (*)();
void speaker_set_bell(BellProc ring);

struct RecordedTone {
    unsigned hertz = 0;  // 0 = silence
    std::int64_t duration_ms = 0;
};
// Tests: start recording; the recorded list holds each tone and silence with its length on the
// clock, closed by the next tone or off.
void speaker_record_start();
std::vector<RecordedTone> speaker_recorded();
void speaker_close();
