// The profiles' byte transform: what each terminal kind gets for the programs' bytes.

#include "platform/terminal_profile.h"

#include <gtest/gtest.h>

namespace {

std::string encoded(TerminalProfile profile, std::string_view bytes) {
    ProfileEncoder encoder(profile);
    std::string out;
    encoder.encode(bytes, out);
    return out;
}

TEST(TerminalProfile, WordsInAnyCase) {
    EXPECT_EQ(terminal_profile_from_word("UTF8"), TerminalProfile::utf8);
    EXPECT_EQ(terminal_profile_from_word("auto"), TerminalProfile::detect);
    EXPECT_EQ(terminal_profile_from_word("Cp437"), TerminalProfile::cp437);
    EXPECT_FALSE(terminal_profile_from_word("utf-8"));
    EXPECT_FALSE(terminal_profile_from_word(""));
    EXPECT_EQ(terminal_profile_word(TerminalProfile::detect), "auto");
}

TEST(TerminalProfile, EachProfileTurnsTheDoorsBytesIntoItsOwn) {
    const struct {
        TerminalProfile profile;
        std::string_view in;
        std::string_view out;
    } cases[] = {
        // cp437: every byte as it is, music and all.
        {TerminalProfile::cp437, "\x0c\xc9\xcd\xbb\x03\x1b[1;33mA\x1b[MCDE\x0e",
         "\x0c\xc9\xcd\xbb\x03\x1b[1;33mA\x1b[MCDE\x0e"},
        // vt: the characters as they are, the form feed as home and erase.
        {TerminalProfile::vt, "\x0c\xc9\xcd\xbb\x03", "\x1b[H\x1b[2J\xc9\xcd\xbb\x03"},
        // utf8: each PC character as its Unicode character; controls stay controls.
        {TerminalProfile::utf8, "\x0c\xc9\xcd\xbb", "\x1b[H\x1b[2J\u2554\u2550\u2557"},
        {TerminalProfile::utf8, "\x03\x04\xdb\x7f", "\u2665\u2666\u2588\u2302"},
        {TerminalProfile::utf8, "a\r\n\x08\x07\x09z", "a\r\n\x08\x07\x09z"},
        {TerminalProfile::utf8, "\x1b[10;5f\x1b[0;34m\x1b[44m", "\x1b[10;5f\x1b[0;34m\x1b[44m"},
        // ascii: the nearest plain characters.
        {TerminalProfile::ascii, "\xc9\xcd\xbb\xba\xb3\xc4\xda\xdb\xb0", "+=+||-+#."},
        {TerminalProfile::ascii, "\x82\x9a\xf8\x03\x1a\x0c", "eUo*>\x1b[H\x1b[2J"},
        // Music has no meaning on a VT terminal (ESC [ M deletes a line there): dropped.
        {TerminalProfile::utf8,
         "a\x1b[MFT120L8CDE\x0e"
         "b",
         "ab"},
        {TerminalProfile::vt, "\x1b[MCDE\x0e\x1b[K", "\x1b[K"},
        // A sequence broken off by a PC character: the character is text again.
        {TerminalProfile::utf8, "\x1b[1\xdb", "\x1b[1\u2588"},
        {TerminalProfile::utf8, "\x1b\x1b[m", "\x1b\x1b[m"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encoded(c.profile, c.in), c.out)
            << terminal_profile_word(c.profile) << " of " << testing::PrintToString(c.in);
    }
}

TEST(TerminalProfile, ASequenceSplitAtAnyByteComesOutTheSame) {
    const std::string door_bytes = "\x0c\x1b[1;33m\xc9\xcd\x1b[MCDE\x0e\x1b[10;5f\xdb\x1b[K";
    for (TerminalProfile profile :
         {TerminalProfile::vt, TerminalProfile::utf8, TerminalProfile::ascii}) {
        const std::string whole = encoded(profile, door_bytes);
        for (std::size_t cut = 0; cut <= door_bytes.size(); ++cut) {
            ProfileEncoder encoder(profile);
            std::string out;
            encoder.encode(std::string_view(door_bytes).substr(0, cut), out);
            encoder.encode(std::string_view(door_bytes).substr(cut), out);
            EXPECT_EQ(out, whole) << terminal_profile_word(profile) << " cut at " << cut;
        }
    }
}

TEST(TerminalProfile, NoByteGrowsBeyondTheLargestExpansion) {
    for (TerminalProfile profile :
         {TerminalProfile::vt, TerminalProfile::utf8, TerminalProfile::ascii}) {
        for (int b = 0; b < 256; ++b) {
            const std::string one(1, static_cast<char>(b));
            EXPECT_LE(encoded(profile, one).size(), ProfileEncoder::MAX_EXPANSION) << b;
        }
    }
}

}  // namespace
