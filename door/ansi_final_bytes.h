#pragma once
// What each sequence the local interpreter knows does, by the byte that ends it: one table that
// the byte-at-a-time path, the whole-sequence path and the sixteen-bytes-at-a-time path all read.
// A byte inside a sequence that is not in it (other letters too) is collected, and the sequence
// goes on to the next byte that is.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ascii.h"

enum class SequenceAction : std::uint8_t {
    none,  // collected: the sequence goes on
    cursor_up,
    cursor_down,
    cursor_forward,
    cursor_back,
    cursor_position,
    erase_line,
    save_cursor,
    restore_cursor,
    colours,
    music,
};

struct FinalByte {
    char byte;
    SequenceAction action;
};

// A missing parameter is 1 for the moves (see read_sequence_parameter for what one is).
inline constexpr FinalByte FINAL_BYTES[] = {
    // CUU, cursor up: no move at all where it would pass the window's top row.
    {'A', SequenceAction::cursor_up},
    // CUD, cursor down: no move at all past row 25 (counted from the window's top).
    {'B', SequenceAction::cursor_down},
    // CUF, cursor forward: no move at all past column 80 (counted from the window's left).
    {'C', SequenceAction::cursor_forward},
    // CUB, cursor backward: no move at all before the window's left column.
    {'D', SequenceAction::cursor_back},
    // CUP, cursor position: row, any one separator, column; missing ones are 1, and a place
    // outside the window leaves the cursor where it is.
    {'H', SequenceAction::cursor_position},
    // HVP, character and line position: as CUP.
    {'f', SequenceAction::cursor_position},
    // ED, erase in display: read as SGR, whose 2 clears the window; so "2J" clears, and colour
    // parameters before a J set colours.
    {'J', SequenceAction::colours},
    // EL, erase in line: from the cursor to the window's right edge, whatever the parameter.
    {'K', SequenceAction::erase_line},
    // No standard name: a lower-case EL, taken as EL.
    {'k', SequenceAction::erase_line},
    // SGR, select graphic rendition: 0, 1, 5, 30-37 and 40-47; 2 clears the window; a sequence
    // of none of them (ESC[m, ESC[1m) brightens the foreground.
    {'m', SequenceAction::colours},
    // SCOSC, save cursor position (the window's coordinates).
    {'s', SequenceAction::save_cursor},
    // SCORC, restore cursor position: before any save the place is nowhere, and the cursor stays.
    {'u', SequenceAction::restore_cursor},
    // ANSI music, ESC [ M ... SO: played from the byte after the M; whatever sequence SO ends is
    // played so, M or not.
    {ascii::SO, SequenceAction::music},
};

inline constexpr std::array<SequenceAction, 256> SEQUENCE_ACTIONS = [] {
    std::array<SequenceAction, 256> actions{};
    for (const FinalByte& row : FINAL_BYTES)
        actions[static_cast<std::uint8_t>(row.byte)] = row.action;
    return actions;
}();

constexpr SequenceAction sequence_action(char final_byte) {
    return SEQUENCE_ACTIONS[static_cast<std::uint8_t>(final_byte)];
}
constexpr bool is_final_byte(char c) {
    return sequence_action(c) != SequenceAction::none;
}

// A parameter is one digit, or two when a second follows; anything longer is read as separate
// parameters. Returns -1 for a missing parameter and advances `pos` past the digits used.
inline int read_sequence_parameter(std::string_view params, std::size_t& pos) {
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    if (pos >= params.size() || !is_digit(params[pos])) return -1;
    int value = params[pos++] - '0';
    if (pos < params.size() && is_digit(params[pos])) value = 10 * value + (params[pos++] - '0');
    return value;
}
