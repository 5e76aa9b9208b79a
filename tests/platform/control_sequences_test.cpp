// The one writer of control sequences: the bytes every caller and terminal has always been sent.

#include "platform/control_sequences.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ControlSequences, TheHueOrderServesBothWays) {
    for (int colour = 0; colour < 8; ++colour)
        EXPECT_EQ(pc_colour_of_hue(ansi_hue(colour)), colour) << colour;
    EXPECT_EQ(ansi_hue(1), 4);   // PC blue is ANSI hue 4
    EXPECT_EQ(ansi_hue(14), 3);  // yellow (bright brown) is hue 3, its brightness apart
}

TEST(ControlSequences, AttributesAsTheCallersPictureSendsThem) {
    const struct {
        std::uint8_t attr;
        std::string_view expected;
    } cases[] = {
        {0x07, "\x1b[0;37;40m"},
        {0x1E, "\x1b[0;1;33;44m"},
        {0x8C, "\x1b[0;1;5;31;40m"},
        {0xF0, "\x1b[0;5;30;47m"},
    };
    for (const auto& c : cases) {
        std::string out;
        sgr_append_attr(out, c.attr);
        EXPECT_EQ(out, c.expected) << int{c.attr};
    }
}

TEST(ControlSequences, NumbersAndFixedSequences) {
    EXPECT_EQ(csi({24, 80}, 'H'), "\x1b[24;80H");
    EXPECT_EQ(csi({}, 'H'), "\x1b[H");
    EXPECT_EQ(csi({-3}, 'f'), "\x1b[-3f");
    EXPECT_EQ(csi("?25", 'h'), "\x1b[?25h");
    EXPECT_EQ(csi_seq::SGR_RESET, "\x1b[0m");
    EXPECT_EQ((csi_fixed("2", 'J') + fixed_bytes("\r")).view(), "\x1b[2J\r");
    EXPECT_EQ(osc("2;Tamble"), "\x1b]2;Tamble\x07");
}

}  // namespace
