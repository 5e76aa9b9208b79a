#pragma once
// Code page 437, the PC character set, and its Unicode equivalents. The programs hold text as
// CP437 bytes; only the host terminal (and tools that show screens) convert.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The glyph a PC shows for a byte: 1-31 and 127 are the pictures a PC text screen draws for
// them (smiley, card suits, arrows, ...), 0 is shown blank (a space).
char32_t cp437_to_unicode(std::uint8_t code);
// The CP437 byte that shows a code point, for 32-126 and the glyphs of 128-255; nothing for
// characters the code page lacks and for the control-code pictures (typing a smiley is not
// a control key).
std::optional<std::uint8_t> cp437_from_unicode(char32_t code_point);

// Appends the UTF-8 encoding of a code point (one outside Unicode becomes U+FFFD).
void utf8_append(std::string& out, char32_t code_point);
// CP437 text as UTF-8, each byte as its glyph.
std::string cp437_to_utf8(std::string_view text);
