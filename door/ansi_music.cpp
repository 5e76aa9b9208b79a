// ANSI music: the note, tempo, length, octave and articulation commands of a music string, played
// on the speaker with the time passing on the clock.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "door/ansi.h"
#include "platform/clock.h"
#include "platform/speaker.h"

MusicState music_state;

namespace {

// C, D, E, F, G, A, B of octave 0 and 1; every higher entry is twice the one an octave below.
constexpr std::array<std::uint16_t, 85> make_note_frequencies() {
    std::array<std::uint16_t, 85> table{0,   65,  69,  73,  78,  82,  87,  92,  98,
                                        104, 110, 116, 123, 131, 139, 147, 156, 165,
                                        175, 185, 196, 208, 220, 233, 247};
    for (std::size_t i = 25; i < table.size(); ++i)
        table[i] = static_cast<std::uint16_t>(2 * table[i - 12]);
    return table;
}

constexpr auto NOTE_FREQUENCIES = make_note_frequencies();
static_assert(NOTE_FREQUENCIES[25] == 262 && NOTE_FREQUENCIES[37] == 524 &&
              NOTE_FREQUENCIES[84] == 7904);

// Semitone of A to G within the octave.
constexpr std::array<int, 7> NOTE_SEMITONES = {9, 11, 0, 2, 4, 5, 7};

constexpr int HIGHEST_NOTE = 84;
constexpr int HIGHEST_OCTAVE = 6;
constexpr int DEFAULT_OCTAVE = 4;
// The longest wait one command makes, as the PC's delay takes a 16-bit count of milliseconds:
// it keeps absurd tempos and dotted lengths from turning into overflowing times.
constexpr double LONGEST_MS = 65535;
// Digits of a number beyond this value are read but no longer change it.
constexpr long LARGEST_NUMBER = 65535;

std::int64_t whole_ms(double ms) {
    if (!(ms > 0)) return 0;
    return static_cast<std::int64_t>(std::min(ms, LONGEST_MS));
}

void sound(unsigned hertz, std::int64_t ms) {
    if (hertz == 0)
        speaker_off();
    else
        speaker_tone(hertz);
    clock_pause(ms);
}

void silence(std::int64_t ms) {
    speaker_off();
    clock_pause(ms);
}

// Reads the walker over a music string; past the end it sees the blank that ends look-ahead.
class MusicReader {
  public:
    explicit MusicReader(std::string_view text) : text_(text) {}
    bool at_end() const { return pos_ >= text_.size(); }
    char peek() const { return at_end() ? ' ' : text_[pos_]; }
    char next() { return at_end() ? ' ' : text_[pos_++]; }
    bool has_digit() const { return peek() >= '0' && peek() <= '9'; }
    // A number that is absent reads as 0, as with any number that cannot be read.
    long number() {
        long value = 0;
        while (has_digit())
            value = std::min(LARGEST_NUMBER, 10 * value + (next() - '0'));
        return value;
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

void play_note(char letter, MusicReader& in) {
    MusicState& m = music_state;
    int index = 12 * m.octave + NOTE_SEMITONES[static_cast<std::size_t>(letter - 'A')] + 1;
    if (in.peek() == '#' || in.peek() == '+') {
        in.next();
        ++index;
    } else if (in.peek() == '-') {
        in.next();
        --index;
    }
    const unsigned hertz = (index >= 1 && index <= HIGHEST_NOTE)
                               ? NOTE_FREQUENCIES[static_cast<std::size_t>(index)]
                               : 0;
    double note_ms = 4 * m.note_length * m.beat_ms;
    if (in.has_digit()) {
        const long n = in.number();
        if (n > 0) note_ms = (4.0 / static_cast<double>(n)) * m.beat_ms;
    }
    double sound_ms = static_cast<double>(whole_ms(note_ms * m.articulation));
    const std::int64_t rest_ms = whole_ms(note_ms * (1 - m.articulation));
    while (in.peek() == '.') {
        in.next();
        sound_ms = std::min(sound_ms * 1.5, LONGEST_MS);
    }
    sound(hertz, whole_ms(sound_ms));
    silence(rest_ms);
}

void play_numbered_note(long n) {
    const MusicState& m = music_state;
    const double note_ms = 4 * m.note_length * m.beat_ms;
    if (n == 0) {
        silence(whole_ms(note_ms * m.articulation));
    } else if (n <= HIGHEST_NOTE) {
        sound(NOTE_FREQUENCIES[static_cast<std::size_t>(n)], whole_ms(note_ms * m.articulation));
        silence(whole_ms(note_ms * (1 - m.articulation)));
    }
}

void set_articulation(char c) {
    if (c == 'N') music_state.articulation = 0.875;
    if (c == 'L') music_state.articulation = 1.0;
    if (c == 'S') music_state.articulation = 0.75;
}

}  // namespace

void ansi_play(std::string_view music) {
    MusicState& m = music_state;
    MusicReader in(music);
    while (!in.at_end()) {
        const char c = upper(in.next());
        if (c >= 'A' && c <= 'G') {
            play_note(c, in);
        } else if (c == 'M') {
            set_articulation(in.next());
        } else if (c == 'O') {
            const char d = in.next();
            m.octave = (d >= '0' && d <= '0' + HIGHEST_OCTAVE) ? static_cast<std::uint16_t>(d - '0')
                                                               : DEFAULT_OCTAVE;
        } else if (c == '<') {
            if (m.octave > 0) --m.octave;
        } else if (c == '>') {
            if (m.octave < HIGHEST_OCTAVE) ++m.octave;
        } else if (c == 'N') {
            play_numbered_note(in.number());
        } else if (c == 'L') {
            const long n = in.number();
            if (n > 0) m.note_length = 1.0 / static_cast<double>(n);
        } else if (c == 'T') {
            const long n = in.number();
            if (n > 0) m.beat_ms = (60.0 / static_cast<double>(n)) * 1000;
        } else if (c == 'P') {
            const long n = std::clamp(in.number(), 1L, 64L);
            silence(whole_ms((4.0 / static_cast<double>(n)) * m.beat_ms));
        }
    }
    speaker_off();
}
