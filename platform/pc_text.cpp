/*
 * Upper-cases byte by byte through pc_upcase, so accented letters stay unchanged.
 */
#include "platform/pc_text.h"

std::string pc_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = pc_upcase(c);
    return out;
}

std::string pc_decimal(long long value) {
    return std::to_string(value);
}
