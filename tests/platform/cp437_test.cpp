/*
 * Checks the CP437 tables in both directions and the UTF-8 encoder built for them. Going out, all
 * 256 codes must give something a terminal can show in one column; coming back, only printable
 * bytes are accepted, so the two directions are deliberately not full inverses.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cwchar>
#include <set>
#include <string>

namespace {

struct Glyph {
    std::uint8_t code;
    char32_t code_point;
};

TEST(Cp437, SelectedGlyphs) {
    const Glyph cases[] = {
        {0x00, U' '},      {0x01, U'\u263A'}, {0x03, U'\u2665'}, {0x07, U'\u2022'},
        {0x0A, U'\u25D9'}, {0x0D, U'\u266A'}, {0x10, U'\u25BA'}, {0x1A, U'\u2192'},
        {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {0x20, U' '},      {0x41, U'A'},
        {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x9E, U'\u20A7'},
        {0x9F, U'\u0192'}, {0xA8, U'\u00BF'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'},
        {0xBA, U'\u2551'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'},
        {0xDA, U'\u250C'}, {0xDB, U'\u2588'}, {0xDF, U'\u2580'}, {0xE1, U'\u00DF'},
        {0xE6, U'\u00B5'}, {0xEE, U'\u03B5'}, {0xF9, U'\u2219'}, {0xFA, U'\u00B7'},
        {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
    };
    for (const Glyph& glyph : cases) {
        EXPECT_EQ(cp437_to_unicode(glyph.code), glyph.code_point) << "code " << int{glyph.code};
    }
}

TEST(Cp437, EveryCodeHasItsOwnVisibleGlyph) {
    std::set<char32_t> seen;
    // Starts at 1 because code 0 is drawn as a space, which 0x20 already uses.
    for (unsigned code = 1; code < 256; ++code) {
        const char32_t glyph = cp437_to_unicode(static_cast<std::uint8_t>(code));
        EXPECT_NE(glyph, U'\0') << "code " << code;
        EXPECT_GE(glyph, U' ') << "code " << code << " would reach the terminal as a control";
        // This range is DEL and the C1 controls. It ends before U+00A0, the no-break space that
        // 0xFF maps to.
        EXPECT_FALSE(glyph >= U'\u007F' && glyph < U'\u00A0') << "code " << code;
        EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " repeats a glyph";
    }
}

TEST(Cp437, UnicodeMapsBackToPrintableBytesOnly) {
    for (unsigned code = 0x20; code < 256; ++code) {
        // 0x7F is drawn as the house, which has no way back to a byte.
        if (code == 0x7F) continue;
        const auto byte = static_cast<std::uint8_t>(code);
        // An empty optional never equals a byte, so a missing mapping fails here too.
        EXPECT_EQ(cp437_from_unicode(cp437_to_unicode(byte)), byte) << "code " << code;
    }
    // The pictures of control codes and the house stand for keys nobody typed.
    EXPECT_FALSE(cp437_from_unicode(U'\u263A').has_value());
    EXPECT_FALSE(cp437_from_unicode(U'\u2302').has_value());
    EXPECT_FALSE(cp437_from_unicode(U'\u20AC').has_value());
    EXPECT_FALSE(cp437_from_unicode(U'\U0001F600').has_value());
    EXPECT_FALSE(cp437_from_unicode(U'\0').has_value());
    // Far beyond the last code point, U+10FFFF: any 32-bit value must get an answer.
    EXPECT_FALSE(cp437_from_unicode(0xFFFFFFFFu).has_value());
}

// A glyph two columns wide (or none) would shift the rest of its row on the terminal.
TEST(Cp437, EveryGlyphIsOneColumnWide) {
    // wcwidth follows LC_CTYPE, and the plain "C" locale may not know these characters.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    for (unsigned code = 0; code < 256; ++code) {
        const auto glyph = static_cast<wchar_t>(cp437_to_unicode(static_cast<std::uint8_t>(code)));
        EXPECT_EQ(wcwidth(glyph), 1) << "code " << code;
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_CTYPE, "C");
}

TEST(Cp437, Utf8Encoding) {
    // The space after \xBB also ends the hex escape, which would otherwise swallow the A.
    EXPECT_EQ(cp437_to_utf8("\xC9\xCD\xBB A\x01\xFF"),
              "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 A\xE2\x98\xBA\xC2\xA0");
    // The explicit length keeps the leading NUL, where a plain literal would end at once.
    EXPECT_EQ(cp437_to_utf8(std::string("\0x", 2)), " x");
    std::string out;
    utf8_append(out, U'\U0001F600');
    utf8_append(out, 0xD800);  // a lone surrogate has no encoding
    utf8_append(out, 0x110000);
    // The first four bytes are U+1F600; each invalid value then becomes U+FFFD, EF BF BD.
    EXPECT_EQ(out, "\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
