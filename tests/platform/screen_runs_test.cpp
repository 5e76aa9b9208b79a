// screen_write of a whole text leaves the screen as screen_write_char of each byte does.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/console/screen.h"

namespace {

TEST(ScreenRuns, WholeTextDrawsAsByteByByteInAnyWindow) {
    // The first 8 characters are control bytes and the other 9 are printable, which is what the
    // two index ranges below rely on. About one byte in four is a control byte.
    const std::string alphabet = std::string("\r\n\b\a\x1b\t\f\x0e") + "abcXYZ \xcd\xb0";
    for (unsigned seed = 1; seed <= 80; ++seed) {
        std::mt19937 random(seed);
        std::string text;
        for (int i = 0; i < 3000; ++i)
            text += random() % 4 == 0 ? alphabet[random() % 8] : alphabet[8 + random() % 9];
        // The ranges are left 1 to 10, right 70 to 80 and top 1 to 5, so with the bottom at 22 the
        // window is never empty.
        const int left = 1 + static_cast<int>(random() % 10);
        const int right = 70 + static_cast<int>(random() % 11);
        const int top = 1 + static_cast<int>(random() % 5);
        auto scene = [&] {
            screen_reset();
            screen_text_color(static_cast<int>(seed % 16));
            screen_ask_background(static_cast<int>(seed % 8));
            screen_goto(75, 3);
            // A window moved under the cursor: the first byte brings it back in.
            screen_window(left, top, right, 22);
            // Set directly, because screen_goto ignores a target outside the window.
            screen.cursor_column = 80;
            screen.cursor_row = 25;
        };
        scene();
        for (const char c : text)
            screen_write_char(static_cast<std::uint8_t>(c));
        // The copy has to be taken before scene() resets the one global screen for the second
        // drawing.
        const TextScreen by_byte = screen;
        scene();
        screen_write(text);
        EXPECT_TRUE(screen.cells == by_byte.cells) << "seed " << seed;
        EXPECT_TRUE(screen.asked_attrs == by_byte.asked_attrs) << "seed " << seed;
        EXPECT_EQ(screen.cursor_column, by_byte.cursor_column) << "seed " << seed;
        EXPECT_EQ(screen.cursor_row, by_byte.cursor_row) << "seed " << seed;
    }
}

}  // namespace
