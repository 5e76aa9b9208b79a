/*
 * Both readings accept a text only if the scan finds a digit and ends exactly at the end of the
 * text; they part over sign and size.
 */
#include "door/number_rule.h"

#include <algorithm>
#include <limits>

#include "door/line_words.h"
#include "platform/number_scan.h"

std::uint32_t number_value(std::string_view text) {
    text = skip_blanks(text);
    const ScannedNumber number = scan_number(text, NumberDigits::DecimalOrDollarHex);
    if (number.digit_count == 0 || number.end != text.size()) return 0;
    // Unsigned negation wraps: "-1" gives 4294967295, whose low 16 bits number_i16 reads as -1
    // again.
    return number.negative ? 0u - number.low_bits : number.low_bits;
}

std::optional<std::uint32_t> number_unwrapped(std::string_view text) {
    text = skip_blanks(text);
    const ScannedNumber number = scan_number(text, NumberDigits::DecimalOrDollarHex);
    if (number.digit_count == 0 || number.end != text.size()) return 0;
    // "-0" passes as 0.
    if (number.negative && number.magnitude != 0) return std::nullopt;
    constexpr std::uint64_t MOST = std::numeric_limits<std::uint32_t>::max();
    // Compared in 64 bits before narrowing, so 4294967296 gives 4294967295, not 0.
    return static_cast<std::uint32_t>(std::min(number.magnitude, MOST));
}
