#include "door/ansi_colours.h"

#include <algorithm>
#include <array>

#include "door/ansi_final_bytes.h"
#include "platform/pc_colours.h"

namespace {

constexpr int BLINK = 128;

int pc_fore(const AnsiState& state, bool bright) {
    return pc_colour_of_hue(state.ansi_fore) | (bright ? ANSI_BRIGHT : 0);
}

int shown_fore(const AnsiState& state) {
    return pc_fore(state, state.bold) + (state.blink ? BLINK : 0);
}

// False when the sequence did more than set colours (it cleared the window).
bool graphics(TextScreen& target, AnsiState& s, std::string_view params) {
    bool colours_only = true;
    bool reset_seen = false, handled = false, fore_given = false, back_given = false;
    for (std::size_t pos = 0; pos < params.size();) {
        const int v = read_sequence_parameter(params, pos);
        if (v < 0) {
            ++pos;
            continue;
        }
        if (v == sgr::RESET) {
            reset_seen = handled = true;
            s.bold = s.blink = false;
        } else if (v == sgr::BOLD) {
            s.bold = true;
        } else if (v == 2) {  // not the standard's faint: the design's clear
            screen_clear_window(target);
            handled = true;
            colours_only = false;
        } else if (v == sgr::BLINK) {
            s.blink = handled = true;
        } else if (v >= sgr::FOREGROUND && v <= sgr::FOREGROUND + 7) {
            handled = fore_given = true;
            s.ansi_fore = static_cast<std::uint16_t>(v - sgr::FOREGROUND);
            screen_text_color(target, shown_fore(s));
        } else if (v >= sgr::BACKGROUND && v <= sgr::BACKGROUND + 7) {
            handled = back_given = true;
            screen_text_background(target, pc_colour_of_hue(v - sgr::BACKGROUND));
        }
    }
    if (reset_seen) {
        if (!fore_given) {
            screen_text_color(target, pc_colour::LIGHT_GREY);
            s.ansi_fore = 7;
            if (!back_given) screen_text_background(target, pc_colour::BLACK);
            if (s.bold || s.blink) screen_text_color(target, shown_fore(s));
        } else if (!back_given) {
            screen_text_background(target, pc_colour::BLACK);
        }
    }
    // ESC[1m, ESC[m and sequences of unknown parameters brighten the current colour.
    if (!handled) screen_text_color(target, pc_fore(s, true));
    if (s.bold && !fore_given) screen_text_color(target, pc_fore(s, true));
    return colours_only;
}

// ANSI art sets the same few colours thousands of times: what a colour sequence did is
// remembered by its text and the colours it met, and done again without reading it. Colours and
// keys are packed in words, so that a look-up is a few loads and one comparison. What a sequence
// does depends on nothing else, so one memory serves every screen.
using PackedColours = std::uint64_t;

PackedColours colours_now(const TextScreen& target, const AnsiState& state) {
    return PackedColours{target.attr} | PackedColours{target.asked_attr} << 8 |
           PackedColours{state.ansi_fore} << 16 | PackedColours{state.bold} << 32 |
           PackedColours{state.blink} << 33;
}

void set_colours(TextScreen& target, AnsiState& state, PackedColours c) {
    target.attr = static_cast<std::uint8_t>(c);
    target.asked_attr = static_cast<std::uint8_t>(c >> 8);
    state.ansi_fore = static_cast<std::uint16_t>(c >> 16);
    state.bold = ((c >> 32) & 1) != 0;
    state.blink = ((c >> 33) & 1) != 0;
}

constexpr std::size_t REMEMBERED_TEXT = 16;

// A colour sequence's text (up to 16 bytes, zero-filled), its length and the colours it met.
struct ColourKey {
    std::uint64_t text[2] = {0, 0};
    // The length in the low byte, the colours above it. No sequence is REMEMBERED_TEXT + 1 long:
    // an empty slot matches nothing.
    std::uint64_t length_and_colours = REMEMBERED_TEXT + 1;
    bool same_as(const ColourKey& other) const {
        return ((text[0] ^ other.text[0]) | (text[1] ^ other.text[1]) |
                (length_and_colours ^ other.length_and_colours)) == 0;
    }
};

struct RememberedColours {
    ColourKey key;
    PackedColours after = 0;
};

std::array<RememberedColours, 512> remembered_colours;

// Up to 8 bytes as one word, the first byte lowest, the rest zero. Built in registers: bytes
// stored one by one and read back as a word would stall the processor on every sequence.
std::uint64_t word_of(const char* bytes, std::size_t length) {
    const auto load = [bytes](std::size_t at, auto word) {
        std::memcpy(&word, bytes + at, sizeof word);
        return static_cast<std::uint64_t>(word);
    };
    if constexpr (std::endian::native == std::endian::little) {
        // Two loads that may overlap; the bytes they share are the same in both.
        if (length >= 4) {
            if (length == 8) return load(0, std::uint64_t{});
            return load(0, std::uint32_t{}) | load(length - 4, std::uint32_t{}) << 8 * (length - 4);
        }
    }
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < length; ++i)
        word |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(bytes[i])) << 8 * i;
    return word;
}

ColourKey colour_key(const TextScreen& target, const AnsiState& state, std::string_view params) {
    ColourKey key;
    const std::size_t low = std::min<std::size_t>(params.size(), 8);
    key.text[0] = word_of(params.data(), low);
    key.text[1] = word_of(params.data() + low, params.size() - low);
    key.length_and_colours = params.size() | colours_now(target, state) << 8;
    return key;
}

std::size_t remembered_slot(const ColourKey& key) {
    const std::uint64_t mixed = (key.text[0] * 0x9E3779B97F4A7C15u) ^
                                (key.text[1] * 0xC2B2AE3D27D4EB4Fu) ^
                                (key.length_and_colours * 0x165667B19E3779F9u);
    return static_cast<std::size_t>(mixed >> 55) % remembered_colours.size();
}

}  // namespace

void ansi_remembered_colours(TextScreen& target, AnsiState& state, std::string_view params) {
    if (params.size() > REMEMBERED_TEXT) {
        graphics(target, state, params);
        return;
    }
    const ColourKey key = colour_key(target, state, params);
    RememberedColours& r = remembered_colours[remembered_slot(key)];
    if (r.key.same_as(key)) {
        set_colours(target, state, r.after);
        return;
    }
    if (!graphics(target, state, params)) return;
    r.key = key;
    r.after = colours_now(target, state);
}

void ansi_colours_forget() {
    remembered_colours = {};
}
