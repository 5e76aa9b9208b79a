#include "platform/speaker.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/clock.h"

namespace {

// The PC speaker cannot make a useful sound below this; such tones are silence, as 0 is.
constexpr unsigned LOWEST_TONE_HZ = 19;

constexpr unsigned WAV_RATE = 44100;
constexpr std::uint8_t WAV_HIGH = 0xC0, WAV_LOW = 0x40;  // 8-bit unsigned samples
constexpr std::size_t WAV_HEADER_BYTES = 44;
// A door waits between tunes for as long as the caller likes; in the file such a silence is
// shortened so that an idle door does not fill the disk.
constexpr std::int64_t WAV_LONGEST_SILENCE_MS = 1000;

struct Speaker {
    bool initialised = false;
    unsigned hertz = 0;  // sounding now; 0 = silent
    std::int64_t since_ms = 0;
    bool recording = false;
    std::vector<RecordedTone> recorded;
    std::FILE* wav = nullptr;
    std::uint32_t wav_data_bytes = 0;
    double wav_phase = 0;  // of the square wave, 0..1, kept across tones
};

Speaker speaker;

void put_le(std::FILE* f, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), f);
}

// RIFF header of 8-bit mono PCM; the sizes are rewritten after every piece so that the file is
// a complete WAV at any moment, even if the program is killed.
void write_wav_header(std::FILE* f, std::uint32_t data_bytes) {
    std::fseek(f, 0, SEEK_SET);
    std::fputs("RIFF", f);
    put_le(f, static_cast<std::uint32_t>(WAV_HEADER_BYTES - 8) + data_bytes, 4);
    std::fputs("WAVEfmt ", f);
    put_le(f, 16, 4);        // format chunk size
    put_le(f, 1, 2);         // PCM
    put_le(f, 1, 2);         // mono
    put_le(f, WAV_RATE, 4);  // samples per second
    put_le(f, WAV_RATE, 4);  // bytes per second
    put_le(f, 1, 2);         // block align
    put_le(f, 8, 2);         // bits per sample
    std::fputs("data", f);
    put_le(f, data_bytes, 4);
    std::fseek(f, 0, SEEK_END);
}

void wav_append(unsigned hertz, std::int64_t ms) {
    if (speaker.wav == nullptr) return;
    if (hertz == 0 && ms > WAV_LONGEST_SILENCE_MS) ms = WAV_LONGEST_SILENCE_MS;
    const auto samples = static_cast<std::uint64_t>(ms) * WAV_RATE / 1000;
    const double step = static_cast<double>(hertz) / WAV_RATE;
    for (std::uint64_t i = 0; i < samples; ++i) {
        std::uint8_t sample = 0x80;
        if (hertz != 0) {
            sample = speaker.wav_phase < 0.5 ? WAV_HIGH : WAV_LOW;
            speaker.wav_phase += step;
            if (speaker.wav_phase >= 1) speaker.wav_phase -= 1;
        }
        std::fputc(sample, speaker.wav);
    }
    speaker.wav_data_bytes += static_cast<std::uint32_t>(samples);
    write_wav_header(speaker.wav, speaker.wav_data_bytes);
    std::fflush(speaker.wav);
}

void record(unsigned hertz, std::int64_t ms) {
    if (!speaker.recording) return;
    auto& list = speaker.recorded;
    if (hertz == 0 && !list.empty() && list.back().hertz == 0)
        list.back().duration_ms += ms;
    else
        list.push_back({hertz, ms});
}

// Ends what is sounding (or the silence) now and starts the next piece.
void close_piece(unsigned next_hertz) {
    if (!speaker.initialised) speaker_init();
    const std::int64_t now = clock_now_ms();
    const std::int64_t ms = now - speaker.since_ms;
    if (ms > 0) {
        record(speaker.hertz, ms);
        wav_append(speaker.hertz, ms);
    }
    speaker.hertz = next_hertz;
    speaker.since_ms = now;
}

}  // namespace

void speaker_init() {
    speaker_close();
    speaker.initialised = true;
    speaker.hertz = 0;
    speaker.since_ms = clock_now_ms();
    const char* setting = std::getenv("TAMBLE_SPEAKER");
    const std::string value = setting != nullptr ? setting : "";
    if (value.rfind("wav:", 0) == 0 && value.size() > 4) {
        speaker.wav = std::fopen(value.c_str() + 4, "wbe");
        if (speaker.wav != nullptr) write_wav_header(speaker.wav, 0);
    }
}

void speaker_tone(unsigned hertz) {
    if (hertz < LOWEST_TONE_HZ) {
        speaker_off();
        return;
    }
    close_piece(hertz);
}

void speaker_off() {
    close_piece(0);
}

namespace {
BellProc bell = nullptr;
}

void speaker_set_bell(BellProc ring) {
    bell = ring;
}

void speaker_beep() {
    if (bell) bell();
}

void speaker_record_start() {
    if (!speaker.initialised) speaker_init();
    speaker.recording = true;
    speaker.recorded.clear();
    speaker.hertz = 0;
    speaker.since_ms = clock_now_ms();
}

std::vector<RecordedTone> speaker_recorded() {
    return speaker.recorded;
}

void speaker_close() {
    if (speaker.initialised) close_piece(0);
    if (speaker.wav != nullptr) {
        std::fclose(speaker.wav);
        speaker.wav = nullptr;
    }
    speaker.wav_data_bytes = 0;
    speaker.wav_phase = 0;
    speaker.initialised = false;
}
