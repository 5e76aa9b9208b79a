#pragma once
// What the local interpreter keeps between two writes: the sequence being collected, and the
// colour state that SGR reads.

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr std::size_t ANSI_SEQUENCE_LENGTH = 255;

struct AnsiState {
    bool in_sequence = false;
    bool after_escape = false;  // the next character must be "["
    std::string sequence_text;  // from "[" up to and including the terminator
    bool bold = false;
    bool blink = false;
    std::uint16_t ansi_fore = 7;     // ANSI number of the current foreground
    std::uint16_t saved_column = 0;  // set by ESC[s; 0 (nowhere) until then
    std::uint16_t saved_row = 0;
};
