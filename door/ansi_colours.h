#pragma once
// The colour actions of the local interpreter: SGR (and ED, which the design reads as SGR) on a
// screen and an interpreter's state. The parameters always follow the "[" of their sequence in
// memory, so that the eight bytes before a colour sequence's end can be read as one word.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "door/ansi_state.h"
#include "platform/console/screen.h"
#include "platform/control_sequences.h"

inline constexpr int ANSI_BRIGHT = 8;

// Nearly every colour sequence of ANSI art is "0;3F;4B" or "0;1;3F;4B": a reset, then both
// colours, which leave nothing of the colours before. Done from the text alone, from the eight
// bytes before the final byte: "[0;3F;4B" or ";1;3F;4B" (after a "0"). False for any other
// sequence.
inline bool ansi_full_colours(TextScreen& target, AnsiState& state, std::string_view params) {
    if constexpr (std::endian::native != std::endian::little) return false;
    if (params.size() != 7 && params.size() != 9) return false;
    std::uint64_t last_eight = 0;
    std::memcpy(&last_eight, params.data() + params.size() - 8, sizeof last_eight);
    // F and B from 0 to 7: their low three bits are free.
    constexpr std::uint64_t SHAPE = 0xF8FFFFF8FFFFFFFFu;
    constexpr std::uint64_t PLAIN = 0x30343B30333B305Bu;  // "[0;30;40"
    constexpr std::uint64_t BOLD = 0x30343B30333B313Bu;   // ";1;30;40"
    const auto set = [&target, &state, last_eight](bool bold) {
        const auto fore = static_cast<std::size_t>((last_eight >> 32) & 7);
        const auto back = static_cast<std::size_t>((last_eight >> 56) & 7);
        const auto attr = static_cast<std::uint8_t>(
            ANSI_HUE_ORDER[back] << 4 | ANSI_HUE_ORDER[fore] | (bold ? ANSI_BRIGHT : 0));
        target.attr = target.asked_attr = attr;
        state.ansi_fore = static_cast<std::uint16_t>(fore);
        state.bold = bold;
        state.blink = false;
        return true;
    };
    // Each way with its brightness known, so that nothing is chosen at run time.
    if (params.size() == 9 && params[0] == '0' && (last_eight & SHAPE) == BOLD) return set(true);
    if (params.size() == 7 && (last_eight & SHAPE) == PLAIN) return set(false);
    return false;
}

// Any other colour sequence: from memory when it was met before with the same colours, else
// read parameter by parameter.
void ansi_remembered_colours(TextScreen& target, AnsiState& state, std::string_view params);

inline void ansi_colours(TextScreen& target, AnsiState& state, std::string_view params) {
    if (!ansi_full_colours(target, state, params)) ansi_remembered_colours(target, state, params);
}

// Tests and fuzzers: no colour sequence remembered.
void ansi_colours_forget();
