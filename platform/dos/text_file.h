#pragma once
// Reading DOS text: a line ends at CR, at CR LF, or at a LF alone (Linux BBS software and
// editors write LF); a character 26 ends the text.

#include <cstddef>
#include <string>
#include <string_view>

class TextReader {
  public:
    explicit TextReader(std::string_view contents);
    // True when no line is left (the end of the data or a character 26 reached).
    bool at_end() const;
    // The next line without its end, at most `max_length` characters; the rest of a longer line
    // is skipped. At the end: "".
    std::string read_line(std::size_t max_length = 255);

  private:
    std::string data_;  // owned: readers are often built from a temporary
    std::size_t pos_ = 0;
};
