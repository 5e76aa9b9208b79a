#pragma once
// Reading the game's text files as the PC runtime reads them, on the DOS text lines: a number
// skips every character of code 32 or less (line ends and empty lines included) and converts the
// next run of characters above 32; a text takes the rest of the line. Each read then skips the
// rest of its line. At the end of the data a number reads as 0 and a text as "", without error.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/text_file.h"

// Converts a whole number text: an optional "+" or "-", then decimal digits or "$" followed by
// hexadecimal digits. False when the text is anything else or the value lies outside 32 bits.
bool convert_number(std::string_view text, std::int32_t& value);

// The low 16 bits of a value read for a 16-bit field.
std::int16_t low_16_signed(std::int32_t value);
std::uint16_t low_16_unsigned(std::int32_t value);

class GameFileReader {
  public:
    explicit GameFileReader(std::string_view contents);
    // The next number; a malformed one reads as 0 and sets error() to 106 (and keeps it).
    std::int32_t read_number();
    // The next line, at most `max_length` characters.
    std::string read_text(std::size_t max_length);
    // 0, or the DOS error number of the first malformed number.
    int error() const { return error_; }

  private:
    TextReader lines_;
    int error_ = 0;
};
