/*
 * Cuts the text at its first character 26, then hands out lines from a position that only moves
 * forward.
 */
#include "platform/dos/text_file.h"

#include "platform/ascii.h"

TextReader::TextReader(std::string_view contents) : data_(contents) {
    const std::size_t mark = data_.find(ascii::SUB);
    if (mark != std::string::npos) data_.resize(mark);
}

bool TextReader::at_end() const {
    return pos_ >= data_.size();
}

std::string TextReader::read_line(std::size_t max_length) {
    std::string line;
    while (pos_ < data_.size()) {
        const char c = data_[pos_++];
        if (c == ascii::CR) {
            // Without this, "A\r\nB" would give an empty line between A and B.
            if (pos_ < data_.size() && data_[pos_] == ascii::LF) ++pos_;
            break;
        }
        if (c == ascii::LF) break;
        if (line.size() < max_length) line += c;
    }
    return line;
}
