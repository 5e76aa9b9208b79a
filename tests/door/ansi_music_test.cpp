#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/ansi.h"
#include "platform/clock.h"
#include "platform/console/screen.h"
#include "platform/speaker.h"

bool operator==(const RecordedTone& a, const RecordedTone& b) {
    return a.hertz == b.hertz && a.duration_ms == b.duration_ms;
}
void PrintTo(const RecordedTone& t, std::ostream* os) {
    *os << "{" << t.hertz << " Hz, " << t.duration_ms << " ms}";
}

namespace {

using Tones = std::vector<RecordedTone>;

class AnsiMusicTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clock_set_manual(2026, 3, 7, 12, 0, 0);
        screen_reset();
        ansi_state_reset();
        speaker_record_start();
    }
};

TEST_F(AnsiMusicTest, MusicSequencePlaysThreeQuarterNotes) {
    ansi_write("\x1b[Mt120o3l4cde\x0e");
    EXPECT_EQ(speaker_recorded(),
              (Tones{{524, 437}, {0, 62}, {588, 437}, {0, 62}, {660, 437}, {0, 62}}));
    EXPECT_EQ(clock_now_ms(), 3 * 499);
    EXPECT_EQ(screen_where_x(), 1);  // nothing shown
    EXPECT_EQ(screen_cell(1, 1).ch, ' ');
}

TEST_F(AnsiMusicTest, UpperCaseCEndsTheSequenceAsACursorMove) {
    ansi_write("\x1b[Mt120o3l4Cde\x0e");
    EXPECT_TRUE(speaker_recorded().empty());
    // ESC[Mt120o3l4C moves right by one (its parameter "M" is missing); the rest is text.
    EXPECT_EQ(screen_cell(2, 1).ch, 'd');
    EXPECT_EQ(screen_cell(3, 1).ch, 'e');
    EXPECT_EQ(screen_cell(4, 1).ch, 14);
}

struct MusicCase {
    const char* music;
    Tones tones;
};

TEST_F(AnsiMusicTest, CommandsFromTheInitialState) {
    const std::vector<MusicCase> cases = {
        {"C", {{1048, 437}, {0, 62}}},
        {"c", {{1048, 437}, {0, 62}}},
        {"C8", {{1048, 218}, {0, 31}}},
        {"C0", {{1048, 437}, {0, 62}}},  // a length of 0 is ignored
        {"C.", {{1048, 655}, {0, 62}}},
        {"C..", {{1048, 983}, {0, 62}}},
        {"C#", {{1112, 437}, {0, 62}}},
        {"C+", {{1112, 437}, {0, 62}}},
        {"D-", {{1112, 437}, {0, 62}}},
        {"MLC", {{1048, 500}}},
        {"MSC", {{1048, 375}, {0, 125}}},
        {"MSMNC", {{1048, 437}, {0, 62}}},
        {"MlC", {{1048, 437}, {0, 62}}},  // the articulation letter keeps its case
        {"MFC", {{1048, 437}, {0, 62}}},
        {"O0C-", {{0, 499}}},  // below the table: silence
        {"O6B#", {{0, 499}}},  // above it
        {"O6B", {{7904, 437}, {0, 62}}},
        {"O0C", {{65, 437}, {0, 62}}},
        {"O9C", {{1048, 437}, {0, 62}}},  // not 0 to 6: octave 4
        {"OxC", {{1048, 437}, {0, 62}}},
        {"O0<C", {{65, 437}, {0, 62}}},
        {"O6>C", {{4192, 437}, {0, 62}}},
        {"<C>>C", {{524, 437}, {0, 62}, {2096, 437}, {0, 62}}},
        {"L8C", {{1048, 218}, {0, 31}}},
        {"L0C", {{1048, 437}, {0, 62}}},
        {"T60C", {{1048, 875}, {0, 125}}},
        {"T0C", {{1048, 437}, {0, 62}}},
        {"P4", {{0, 500}}},
        {"P0", {{0, 2000}}},  // held to 1
        {"P99", {{0, 31}}},   // held to 64
        {"N37", {{524, 437}, {0, 62}}},
        {"N0", {{0, 437}}},
        {"N85", {}},
        {"x!z C", {{1048, 437}, {0, 62}}},  // other characters are skipped
        // Missing numbers read as 0.
        {"N", {{0, 437}}},
        {"P", {{0, 2000}}},
        {"LTC", {{1048, 437}, {0, 62}}},
        {"M", {}},
        {"O", {}},
        // Huge numbers and lengths stay within the longest wait.
        {"T1L1C", {{1048, 65535}, {0, 30000}}},
        {"T1C......", {{1048, 65535}, {0, 7500}}},
        {"C99999999999999999999", {}},  // a length beyond 65535 is 65535: under a millisecond
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.music);
        ansi_state_reset();
        speaker_record_start();
        ansi_play(c.music);
        EXPECT_EQ(speaker_recorded(), c.tones);
    }
}

TEST_F(AnsiMusicTest, MusicStatePersistsBetweenStrings) {
    ansi_play("O2L8T240");
    ansi_play("C");
    EXPECT_EQ(speaker_recorded(), (Tones{{262, 109}, {0, 15}}));
    ansi_reset();
    speaker_record_start();
    ansi_play("C");
    EXPECT_EQ(speaker_recorded(), (Tones{{1048, 437}, {0, 62}}));
}

}  // namespace

namespace {

// A screen nobody sees follows the sequences only: the same music as the drawing interpreter,
// with the same pauses, whatever the sequence is split into and whatever text surrounds it.
TEST_F(AnsiMusicTest, UnseenScreenPlaysTheSameMusic) {
    const std::vector<std::vector<std::string>> cases = {
        {"text \x1b[Mt120o3l4cde\x0e more"},
        {"\x1b", "[M", "t200o2", "l8cd\x0e", "\x1b[0;31mred\x1b[MC\x0e"},
        {"\x1b[M\x0c\tC\x0e"},  // a form feed and a tab inside: drawn, not kept
        {"\x1bx\x1b[MC\x0e", "\x1b[1;5m\x1b[MD\x0e"},  // an escape without "[" is dropped
        {"\x1b[MC\r\x1b[MD\x0e"},                      // CR abandons the first
        {"\x1b[Mt90C\x1b[MD\x0e"},                     // an escape inside restarts the marker
        {"\x1b[2J\x1b[5;5H\x1b[s\x1b[u\x1b[K\x1b[3C"},
    };
    for (const auto& pieces : cases) {
        SCOPED_TRACE(pieces.front());
        const auto play = [&](void (*interpreter)(std::string_view)) {
            clock_set_manual(2026, 3, 7, 12, 0, 0);
            ansi_state_reset();
            speaker_record_start();
            for (const std::string& piece : pieces)
                interpreter(piece);
            return std::make_pair(speaker_recorded(), clock_now_ms());
        };
        const auto drawn = play(ansi_write);
        screen_reset();
        const auto unseen = play(ansi_follow);
        EXPECT_EQ(unseen, drawn);
        EXPECT_EQ(screen_cell(1, 1).ch, ' ');  // nothing drawn
    }
}

}  // namespace
