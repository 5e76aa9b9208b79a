#include "platform/speaker.h"

#include "platform/console/host_terminal.h"

// Placeholder until the speaker back ends land: silence, and the terminal bell for BEL.
void speaker_init() {}
void speaker_tone(unsigned) {}
void speaker_off() {}
void speaker_beep() {
    if (host_is_open()) host_bell();
}
void speaker_record_start() {}
std::vector<RecordedTone> speaker_recorded() { return {}; }
void speaker_close() {}
