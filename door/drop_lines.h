#pragma once
// The lines of a text drop file, as every text reader takes them.

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/text_file.h"

// The first `count` lines of a text drop file, numbered from 1, each up to 255 characters; a
// missing line reads as "".
class DropLines {
  public:
    DropLines(std::string_view contents, int count) {
        TextReader reader(contents);
        for (int i = 0; i < count && !reader.at_end(); ++i) {
            lines_.push_back(reader.read_line(LINE_LENGTH));
        }
    }
    std::string_view line(int number) const {
        const auto index = static_cast<std::size_t>(number - 1);
        return index < lines_.size() ? std::string_view(lines_[index]) : std::string_view();
    }

  private:
    static constexpr std::size_t LINE_LENGTH = 255;
    std::vector<std::string> lines_;
};
