#pragma once
// The one scanner under the programs' number rules: an optional sign, then decimal digits or,
// where the rule allows it, "$" and hexadecimal digits. Each rule decides what may stand around
// the number and how large it may be.

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class NumberDigits : std::uint8_t { Decimal, DecimalOrDollarHex };

// The magnitude is held here once it passes: larger than any rule's range, and free of overflow.
inline constexpr std::uint64_t NUMBER_SCAN_CAP = std::uint64_t{1} << 33;

struct ScannedNumber {
    bool negative = false;
    std::size_t digit_count = 0;
    // Where the scan stopped: the first character that is no digit of the number's base.
    std::size_t end = 0;
    // The magnitude modulo 2^32.
    std::uint32_t low_bits = 0;
    // The magnitude, or NUMBER_SCAN_CAP when it is that or more.
    std::uint64_t magnitude = 0;
};

// Scans from the start of `text`; nothing is skipped in front.
ScannedNumber scan_number(std::string_view text, NumberDigits digits);
