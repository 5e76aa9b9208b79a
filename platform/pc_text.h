#pragma once
// Text in the programs is bytes of the PC character set (code page 437), never UTF-8. These are
// the few string rules every record field follows.

#include <cstdint>
#include <string>
#include <string_view>

// A string field of a record holds at most `max_length` characters; a longer value is cut.
inline std::string pc_cut(std::string_view text, std::size_t max_length) {
    return std::string(text.substr(0, max_length));
}

// Upper case as the PC runtime knows it: only a..z change.
inline char pc_upcase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
inline char pc_downcase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
std::string pc_upper(std::string_view text);

// Decimal text of a number, no padding.
std::string pc_decimal(long long value);

// The single-line box characters of the PC character set.
namespace pc_box {
constexpr char TOP_LEFT = '\xDA';
constexpr char TOP_RIGHT = '\xBF';
constexpr char BOTTOM_LEFT = '\xC0';
constexpr char BOTTOM_RIGHT = '\xD9';
constexpr char HORIZONTAL = '\xC4';
constexpr char VERTICAL = '\xB3';
}  // namespace pc_box

// A byte of a string as its character code 0..255.
inline std::uint8_t pc_code(char c) {
    return static_cast<std::uint8_t>(c);
}
inline char pc_char(unsigned code) {
    return static_cast<char>(static_cast<std::uint8_t>(code));
}
