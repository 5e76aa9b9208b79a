// Text handed to the interpreter in runs must leave the screen, the interpreter and the speaker
// exactly as the same bytes handed over one at a time.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "door/ansi.h"
#include "platform/clock.h"
#include "platform/console/screen.h"
#include "platform/speaker.h"
#include "tests/support/ansi_outcome.h"

namespace {

struct Outcome {
    AnsiOutcome screen_and_state;
    std::vector<std::pair<int, int>> tones;
    bool operator==(const Outcome&) const = default;
};

Outcome outcome() {
    Outcome o{ansi_outcome_from_row(1), {}};
    for (const RecordedTone& t : speaker_recorded())
        o.tones.emplace_back(t.hertz, static_cast<int>(t.duration_ms));
    return o;
}

// ANSI art as screen files have it, with the odd broken, overlong or musical sequence and
// control bytes anywhere.
std::string art(std::mt19937& random, std::size_t pieces) {
    static const std::vector<std::string> parts = {
        "\x1b[0;1;33;40m", "\x1b[2;20H", "\x1b[25C", "\x1b[3A", "\x1b[K", "\x1b[s", "\x1b[u",
        "\x1b[2J", "\x1b[5;44m", "\x1b[m", "\x1b[1m", "\x1b[", "\x1b", "[", "\x1b[12;",
        "\x1b[Mt255l64c\x0e", "\x1b[9;1\x1b[4B", "\x1bx", "\r\n", "\r", "\n", "\t", "\f", "\b",
        "\a", ";", "7", "m", "Tamble ", "\x01\x02 glyphs below a space \x1f\x7f",
        "\xc9\xcd\xcd\xcd\xbb", std::string(90, '\xcd'), "\x1b[" + std::string(300, '1') + "m",
        // The longest sequence kept whole, and one byte longer (its last parameter is lost).
        "\x1b[" + std::string(253, '1') + "5m", "\x1b[" + std::string(254, '1') + "5m"};
    std::string text;
    for (std::size_t i = 0; i < pieces; ++i)
        text += parts[random() % parts.size()];
    return text;
}

void start() {
    clock_set_manual(2026, 3, 7, 12, 0, 0);
    screen_reset();
    ansi_state_reset();
    speaker_record_start();
}

void start_in_window(int top, int bottom) {
    start();
    screen_window(3, top, 70, bottom);
}

TEST(AnsiRuns, WholeTextAndPiecesDrawAndPlayAsByteByByte) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::mt19937 random(seed);
        const std::string text = art(random, 400);
        const int top = seed % 3 == 0 ? 5 : 1;
        const int bottom = seed % 2 == 0 ? 24 : 25;

        start_in_window(top, bottom);
        for (const char c : text)
            ansi_write(std::string_view(&c, 1));
        const Outcome by_byte = outcome();

        start_in_window(top, bottom);
        ansi_write(text);
        EXPECT_TRUE(outcome() == by_byte) << "whole, seed " << seed;

        start_in_window(top, bottom);
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t piece = 1 + random() % 40;
            ansi_write(std::string_view(text).substr(at, piece));
            at += piece;
        }
        EXPECT_TRUE(outcome() == by_byte) << "pieces, seed " << seed;
    }
}

TEST(AnsiRuns, FollowingWholeTextPlaysAndEndsAsByteByByte) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::mt19937 random(seed);
        const std::string text = art(random, 400);

        start();
        for (const char c : text)
            ansi_follow(std::string_view(&c, 1));
        const Outcome by_byte = outcome();

        start();
        ansi_follow(text);
        EXPECT_TRUE(outcome() == by_byte) << "seed " << seed;
    }
}

// A colour sequence met again is done from memory: the colours must be those of reading it
// afresh from the same colours, whatever else was remembered before.
TEST(AnsiRuns, ARememberedColourSequenceSetsWhatReadingItDoes) {
    const std::vector<std::string> sequences = {
        "0;1;34;44", "1;33", "0", "", "5", "1", "37;40", "0;5;31", "1;5", "44", "9", "0;44", "2",
        // and so up to the sixteen bytes of text remembered
        "0;1;5;33;44", "0;1;5;33;44;1", "0;1;5;33;44;1;5", "1;33;1;33;1;33;1", "1;33;1;33;1;33;5"};
    struct Start {
        std::uint8_t attr, asked;
        std::uint16_t fore;
        bool bold, blink;
    };
    const auto set = [](const Start& s) {
        screen.attr = s.attr;
        screen.asked_attr = s.asked;
        ansi_state.ansi_fore = s.fore;
        ansi_state.bold = s.bold;
        ansi_state.blink = s.blink;
    };
    const auto colours = [] {
        return std::vector<int>{screen.attr, screen.asked_attr, ansi_state.ansi_fore,
                                ansi_state.bold, ansi_state.blink};
    };
    std::mt19937 random(7);
    std::vector<Start> starts;
    // Colours alike in all but one part, so that each part must tell them apart.
    for (int i = 0; i < 2; ++i) {
        const Start base{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                         static_cast<std::uint16_t>(random() % 8), false, false};
        starts.push_back(base);
        starts.push_back(
            {base.attr, static_cast<std::uint8_t>(base.asked ^ 0x11), base.fore, false, false});
        starts.push_back(
            {base.attr, base.asked, static_cast<std::uint16_t>((base.fore + 3) % 8), false, false});
        starts.push_back({base.attr, base.asked, base.fore, true, false});
        starts.push_back({base.attr, base.asked, base.fore, false, true});
    }
    const auto sequence = [&](std::size_t k) { return "\x1b[" + sequences[k] + "m"; };
    // Read afresh: nothing remembered before each.
    std::vector<std::vector<std::vector<int>>> fresh(starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i)
        for (std::size_t k = 0; k < sequences.size(); ++k) {
            start();
            set(starts[i]);
            ansi_write(sequence(k));
            fresh[i].push_back(colours());
        }
    // Met again and again in any order, from the same few colours, the memory filling up.
    start();
    for (int round = 0; round < 3000; ++round) {
        const std::size_t i = random() % starts.size();
        const std::size_t k = random() % sequences.size();
        set(starts[i]);
        ansi_write(sequence(k));
        EXPECT_EQ(colours(), fresh[i][k]) << "sequence " << sequences[k] << ", round " << round;
    }
}

}  // namespace
