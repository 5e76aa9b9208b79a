/*
 * Reads a number from left to right in one pass and rejects nothing itself: digit_count 0 is the
 * sign of a missing number, since end may already stand past a sign or "$".
 */
#include "platform/number_scan.h"

#include <algorithm>

namespace {

// Gives -1 for a character outside the base, which ends the scan.
int digit_value(char c, unsigned base) {
    int value = -1;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (base == 16 && c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    } else if (base == 16 && c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    }
    return value;
}

}  // namespace

ScannedNumber scan_number(std::string_view text, NumberDigits digits) {
    ScannedNumber number;
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        number.negative = text[pos] == '-';
        ++pos;
    }
    unsigned base = 10;
    if (digits == NumberDigits::DecimalOrDollarHex && pos < text.size() && text[pos] == '$') {
        base = 16;
        ++pos;
    }
    for (; pos < text.size(); ++pos) {
        const int digit = digit_value(text[pos], base);
        if (digit < 0) break;
        ++number.digit_count;
        const auto d = static_cast<std::uint32_t>(digit);
        number.low_bits = number.low_bits * base + d;  // wraps modulo 2^32
        // At most 2^33 * 16 + 15 before the cut, so 64 bits hold it however many digits follow.
        number.magnitude = std::min(number.magnitude * base + d, NUMBER_SCAN_CAP);
    }
    number.end = pos;
    return number;
}
