#include "door/number_rule.h"

#include "door/line_words.h"
#include "platform/number_scan.h"

std::uint32_t number_value(std::string_view text) {
    text = skip_blanks(text);
    const ScannedNumber number = scan_number(text, NumberDigits::DecimalOrDollarHex);
    if (number.digit_count == 0 || number.end != text.size()) return 0;
    return number.negative ? 0u - number.low_bits : number.low_bits;
}
