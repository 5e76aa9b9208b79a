/*
 * Tests the speaker by playing tones against a manual clock and checking what was recorded or
 * written to a WAV file. A tone or silence lasts until a later call changes it, so durations come
 * from the clock_pause calls between speaker calls. The TAMBLE_SPEAKER variable has to be set or
 * cleared before speaker_init for it to count.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/speaker.h"
#include "tests/support/whole_file.h"

namespace {

class SpeakerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clock_set_manual(2026, 3, 7, 12, 0, 0);
        unsetenv("TAMBLE_SPEAKER");
        speaker_init();
        speaker_record_start();
    }
    void TearDown() override {
        speaker_close();
        unsetenv("TAMBLE_SPEAKER");
    }
};

TEST_F(SpeakerTest, RecordsEachToneAndSilenceWithItsTimeOnTheClock) {
    speaker_tone(440);
    clock_pause(100);
    speaker_off();
    clock_pause(50);
    // The 50 ms before this call and the 25 ms after it make one entry of 75 ms.
    speaker_off();  // still silent: the silence goes on
    clock_pause(25);
    speaker_tone(880);
    clock_pause(30);
    speaker_tone(880);  // the same note again is a new tone
    clock_pause(20);
    speaker_off();
    const auto tones = speaker_recorded();
    ASSERT_EQ(tones.size(), 4u);
    EXPECT_EQ(tones[0].hertz, 440u);
    EXPECT_EQ(tones[0].duration_ms, 100);
    EXPECT_EQ(tones[1].hertz, 0u);
    EXPECT_EQ(tones[1].duration_ms, 75);
    EXPECT_EQ(tones[2].hertz, 880u);
    EXPECT_EQ(tones[2].duration_ms, 30);
    EXPECT_EQ(tones[3].hertz, 880u);
    EXPECT_EQ(tones[3].duration_ms, 20);
}

TEST_F(SpeakerTest, TonesBelow19HertzAreSilence) {
    // 18 is recorded as 0 hertz, while 19 is the lowest value kept as a tone.
    speaker_tone(18);
    clock_pause(40);
    speaker_tone(19);
    clock_pause(10);
    speaker_tone(0);
    clock_pause(5);
    speaker_off();
    const auto tones = speaker_recorded();
    ASSERT_EQ(tones.size(), 3u);
    EXPECT_EQ(tones[0].hertz, 0u);
    EXPECT_EQ(tones[0].duration_ms, 40);
    EXPECT_EQ(tones[1].hertz, 19u);
    EXPECT_EQ(tones[2].hertz, 0u);
    EXPECT_EQ(tones[2].duration_ms, 5);
}

// Reads four bytes with the lowest first, starting from the top one: 2C 01 00 00 gives 0x12C, or
// 300. The caller makes sure that at + 3 lies inside the data.
std::uint32_t le32(const std::string& data, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(data[at + static_cast<std::size_t>(i)]);
    return v;
}

TEST_F(SpeakerTest, WavWriterWritesASquareWaveAtTheTonesFrequency) {
    // The process number in the name keeps test runs going on side by side from sharing a file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tamble-speaker-" + std::to_string(getpid()) + ".wav"))
                                 .string();
    setenv("TAMBLE_SPEAKER", ("wav:" + path).c_str(), 1);
    speaker_init();
    speaker_tone(1000);
    clock_pause(100);
    speaker_off();
    clock_pause(50);
    speaker_tone(500);
    clock_pause(200);
    // The last tone has no speaker_off, so closing must end it and complete the file before it is
    // read: 100 + 50 + 200 = 350 ms.
    speaker_close();

    const std::string data = read_whole_file(path);
    std::filesystem::remove(path);
    ASSERT_GE(data.size(), 44u);
    EXPECT_EQ(data.substr(0, 4), "RIFF");
    EXPECT_EQ(data.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(data.substr(36, 4), "data");
    const std::uint32_t rate = le32(data, 24);
    const std::uint32_t samples = le32(data, 40);
    // The RIFF size leaves out its own first 8 bytes, so a 44-byte header counts as 36. One sample
    // is one byte here.
    EXPECT_EQ(le32(data, 4), 36 + samples);
    EXPECT_EQ(samples, rate * 350 / 1000);
    ASSERT_EQ(data.size(), 44 + samples);

    // Count the level changes in each piece: two per period of the square wave.
    auto changes = [&](std::uint32_t from_ms, std::uint32_t to_ms) {
        int count = 0;
        // Starts at the second sample of the piece, so a step at its front edge is not counted.
        for (std::size_t i = 44 + rate * from_ms / 1000 + 1; i < 44 + rate * to_ms / 1000; ++i)
            if (data[i] != data[i - 1]) ++count;
        return count;
    };
    // 1000 hertz for 100 ms is 100 periods, and so is 500 hertz for 200 ms, which makes 200
    // changes each. The tolerance covers the edges of a piece.
    EXPECT_NEAR(changes(0, 100), 200, 2);
    EXPECT_EQ(changes(100, 150), 0);
    EXPECT_NEAR(changes(150, 350), 200, 2);
}

}  // namespace
