#pragma once
// The rule by which set-up reads numbers from the control file, the command line and the drop
// files.

#include <cstdint>
#include <optional>
#include <string_view>

// Blanks in front are skipped; the rest must be, as a whole, an optional sign followed by
// decimal digits or by "$" and hexadecimal digits. Anything else gives 0. The value wraps modulo
// 2^32, so every field keeps exactly the low bits of the written number.
std::uint32_t number_value(std::string_view text);
inline std::uint8_t number_u8(std::string_view text) {
    return static_cast<std::uint8_t>(number_value(text) & 0xFFu);
}
inline std::uint16_t number_u16(std::string_view text) {
    return static_cast<std::uint16_t>(number_value(text) & 0xFFFFu);
}
inline std::int16_t number_i16(std::string_view text) {
    return static_cast<std::int16_t>(number_u16(text));
}
// The value a text writes without "-", saturated at 2^32 - 1 instead of wrapped, so that a field
// can tell a number too large for it from its low bits; nullopt for a value written with "-".
// Text that breaks the rule gives 0, as above.
std::optional<std::uint32_t> number_unwrapped(std::string_view text);
