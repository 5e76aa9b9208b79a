#pragma once
// Where a sequence starts and ends in a screen file's text, for the local interpreter: byte by
// byte (a sequence split over any number of writes), a whole sequence straight from the text,
// and the bulk of ANSI art sixteen bytes at a time. What it finds it hands to a handler (glyphs,
// a screen control, form feed, tab, an escape that starts nothing, a sequence by its final byte
// and parameters); the handler is a template parameter, so that the fast paths stay inline.
//
// A handler has: glyphs(bytes, count) and short_glyphs(bytes, count) (no control among them;
// short ones end before the window's edge), screen_char(c) (CR, LF, BS, BEL, and any byte
// the byte-at-a-time path draws), form_feed(), tab(), lone_escape() (ESC and not "[": the
// escape is drawn, the byte after it is dropped) and sequence(final_byte, parameters), where
// the parameters always follow the "[" of their sequence in memory.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "door/ansi_final_bytes.h"
#include "door/ansi_state.h"
#include "platform/ascii.h"
#include "platform/console/screen.h"

namespace ansi_parser {

// What a byte is to the fast paths: drawn as it is, drawn as the screen does with CR, LF, BS and
// BEL, or interpreted (ESC, FF, TAB); and inside a sequence, collected, ending it, or anything
// else (ESC, FF, TAB, CR), which the byte-at-a-time path takes.
enum ByteRole : std::uint8_t { GLYPH = 0, SCREEN_CONTROL = 1, INTERPRETED = 2 };
enum SequenceRole : std::uint8_t { COLLECTED = 0, TERMINATOR = 1, SPECIAL = 2 };

struct ByteRoles {
    std::array<std::uint8_t, 256> outside{};
    std::array<std::uint8_t, 256> inside{};
};

inline constexpr ByteRoles BYTE_ROLES = [] {
    ByteRoles roles;
    for (int c = 0; c < 256; ++c)
        if (screen_is_control(static_cast<std::uint8_t>(c)))
            roles.outside[static_cast<std::size_t>(c)] = SCREEN_CONTROL;
    for (const char c : {ascii::ESC, ascii::FF, ascii::TAB}) {
        roles.outside[static_cast<std::uint8_t>(c)] = INTERPRETED;
        roles.inside[static_cast<std::uint8_t>(c)] = SPECIAL;
    }
    roles.inside[static_cast<std::uint8_t>(ascii::CR)] = SPECIAL;
    for (const FinalByte& row : FINAL_BYTES)
        roles.inside[static_cast<std::uint8_t>(row.byte)] = TERMINATOR;
    return roles;
}();

inline std::uint8_t role_outside(char c) {
    return BYTE_ROLES.outside[static_cast<std::uint8_t>(c)];
}

inline const std::uint8_t* bytes_of(const char* text) {
    return reinterpret_cast<const std::uint8_t*>(text);
}

inline void abandon_sequence(AnsiState& state) {
    state.in_sequence = false;
    state.after_escape = false;
    state.sequence_text.clear();
}

// Where the glyphs from `pos` end: the first byte that is not drawn as it is. Every other byte
// is below a space, so eight bytes at a time are passed over while none of them is.
inline std::size_t glyphs_end(std::string_view text, std::size_t pos) {
    constexpr std::uint64_t ONES = 0x0101010101010101u;
    constexpr std::uint64_t HIGHS = 0x8080808080808080u;
    const char* bytes = text.data();
    while (pos + 8 <= text.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + pos, sizeof word);
        // A high bit for each byte below a space; only those above the first may be false.
        const std::uint64_t below_space = (word - ONES * ' ') & ~word & HIGHS;
        if (below_space == 0) {
            pos += 8;
            continue;
        }
        if constexpr (std::endian::native != std::endian::little) break;
        pos += static_cast<std::size_t>(std::countr_zero(below_space)) / 8;
        if (role_outside(bytes[pos]) != GLYPH) return pos;
        ++pos;  // a glyph below a space
    }
    while (pos < text.size() && role_outside(bytes[pos]) == GLYPH)
        ++pos;
    return pos;
}

// A high bit for each of eight bytes that is neither a digit nor ";" (exact for every byte).
inline std::uint64_t past_parameters(std::uint64_t word) {
    constexpr std::uint64_t HIGHS = 0x8080808080808080u;
    const std::uint64_t low_bits = word & ~HIGHS;
    const std::uint64_t from_digits = low_bits + 0x5050505050505050u;     // at least '0'
    const std::uint64_t past_semicolon = low_bits + 0x4444444444444444u;  // above ';'
    return ~(from_digits & ~past_semicolon & ~word) & HIGHS;
}

// A whole sequence at `pos` (its escape): "[", what is collected and a terminator, with nothing
// in it that the byte-at-a-time path treats on its own. Gives the terminator's position, so that
// the sequence can be carried out straight from the text; npos sends it the byte-at-a-time way.
inline std::size_t whole_sequence_end(const AnsiState& state, std::string_view text,
                                      std::size_t pos) {
    // A form feed or tab before "[" is drawn, and what follows it is text.
    if (text[pos] != ascii::ESC || !state.sequence_text.empty() || pos + 1 >= text.size() ||
        text[pos + 1] != '[')
        return std::string_view::npos;
    // "[" and what follows it, as long as the collected text is kept whole.
    const std::size_t last = std::min(text.size() - 1, pos + 1 + ANSI_SEQUENCE_LENGTH);
    std::size_t at = pos + 2;
    if constexpr (std::endian::native == std::endian::little) {
        // Parameters are digits and ";" as a rule: passed over eight at a time, up to the first
        // byte that is neither.
        while (at + 8 <= last) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + at, sizeof word);
            const std::uint64_t other = past_parameters(word);
            if (other == 0) {
                at += 8;
                continue;
            }
            at += static_cast<std::size_t>(std::countr_zero(other)) / 8;
            break;
        }
    }
    for (; at <= last; ++at) {
        const std::uint8_t role = BYTE_ROLES.inside[static_cast<std::uint8_t>(text[at])];
        if (role == COLLECTED) continue;
        return role == TERMINATOR ? at : std::string_view::npos;
    }
    return std::string_view::npos;
}

// Sixteen bytes looked at as one block, in plain C++ for every processor: two words each.
struct PortableBlocks {
    static constexpr std::size_t NONE = 16;
    // The first of the sixteen bytes at `at` below a space.
    static std::size_t first_below_space(const char* at) {
        if constexpr (std::endian::native == std::endian::little) {
            constexpr std::uint64_t ONES = 0x0101010101010101u;
            constexpr std::uint64_t HIGHS = 0x8080808080808080u;
            for (std::size_t half = 0; half < 16; half += 8) {
                std::uint64_t word = 0;
                std::memcpy(&word, at + half, sizeof word);
                // Exact for the first such byte, which is all that is asked.
                const std::uint64_t below_space = (word - ONES * ' ') & ~word & HIGHS;
                if (below_space != 0)
                    return half + static_cast<std::size_t>(std::countr_zero(below_space)) / 8;
            }
            return NONE;
        }
        for (std::size_t i = 0; i < 16; ++i)
            if (static_cast<std::uint8_t>(at[i]) < ' ') return i;
        return NONE;
    }
    // The first of the sixteen bytes at an escape, from the one after its "[" on, that is neither
    // a digit nor ";".
    static std::size_t first_past_parameters(const char* at) {
        if constexpr (std::endian::native == std::endian::little) {
            for (std::size_t half = 0; half < 16; half += 8) {
                std::uint64_t word = 0;
                std::memcpy(&word, at + half, sizeof word);
                std::uint64_t other = past_parameters(word);
                if (half == 0) other &= ~std::uint64_t{0x8080};  // the escape and "["
                if (other != 0) return half + static_cast<std::size_t>(std::countr_zero(other)) / 8;
            }
            return NONE;
        }
        for (std::size_t i = 2; i < 16; ++i)
            if (at[i] < '0' || at[i] > ';') return i;
        return NONE;
    }
};

#if defined(__SSE2__)
// The same with SSE2: one compare and one mask for the sixteen.
struct Sse2Blocks {
    static constexpr std::size_t NONE = 16;
    static std::size_t first_below_space(const char* at) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i last_control = _mm_set1_epi8(0x1F);  // the last byte below a space
        const auto below_space = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(block, last_control), block)));
        return below_space == 0 ? NONE : static_cast<std::size_t>(std::countr_zero(below_space));
    }
    static std::size_t first_past_parameters(const char* at) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i from_digits = _mm_sub_epi8(block, _mm_set1_epi8('0'));
        const __m128i up_to_semicolon = _mm_set1_epi8(';' - '0');
        const auto collected = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_min_epu8(from_digits, up_to_semicolon), from_digits)));
        // Bits 0 and 1 are the escape and "[", neither of them collected.
        const unsigned others = ~collected & 0xFFFCu;
        return others == 0 ? NONE : static_cast<std::size_t>(std::countr_zero(others));
    }
};
using NativeBlocks = Sse2Blocks;
#else
using NativeBlocks = PortableBlocks;
#endif

// The bulk of ANSI art: glyphs and the whole sequences between them, looked at sixteen bytes at a
// time while sixteen are there. Stops at the first thing it leaves to the general way (a byte
// that is interpreted, an escape not followed by a short sequence of digits and ";", the last
// bytes of the text) and gives its position.
template <class Blocks, class Handler>
std::size_t art_run(const AnsiState& state, Handler handler, std::string_view text,
                    std::size_t pos) {
    if (text.size() - pos < 16 || !state.sequence_text.empty()) return pos;
    const char* const bytes = text.data();
    const char* at = bytes + pos;
    const char* const last_block = bytes + text.size() - 16;
    const char* glyphs = at;  // the run of glyphs not yet drawn begins here
    const auto draw_glyphs = [&handler, &glyphs, &at] {
        if (at > glyphs)
            handler.short_glyphs(bytes_of(glyphs), static_cast<std::size_t>(at - glyphs));
    };
    while (at <= last_block) {
        const std::size_t below_space = Blocks::first_below_space(at);
        if (below_space == Blocks::NONE) {
            at += 16;
            continue;
        }
        at += below_space;
        if (at > last_block) break;
        const char c = *at;
        if (c != ascii::ESC) {
            const std::uint8_t role = role_outside(c);
            if (role == GLYPH) {
                ++at;
                continue;
            }
            draw_glyphs();
            if (role != SCREEN_CONTROL) return static_cast<std::size_t>(at - bytes);
            handler.screen_char(static_cast<std::uint8_t>(c));
            glyphs = ++at;
            continue;
        }
        draw_glyphs();
        // An escape, "[", then digits and ";" up to a final byte, all in the sixteen bytes.
        const std::size_t end = Blocks::first_past_parameters(at);
        if (at[1] != '[' || end == Blocks::NONE || !is_final_byte(at[end]))
            return static_cast<std::size_t>(at - bytes);
        handler.sequence(at[end], std::string_view(at + 2, end - 2));
        glyphs = at += end + 1;
    }
    draw_glyphs();
    return static_cast<std::size_t>(at - bytes);
}

// One byte the general way: a sequence collected across calls.
template <class Handler>
void step(AnsiState& state, Handler handler, char c) {
    if (c == ascii::FF) {
        handler.form_feed();
        return;
    }
    if (c == ascii::TAB) {
        handler.tab();
        return;
    }
    if (c == ascii::ESC) {
        state.in_sequence = state.after_escape = true;
        return;
    }
    if (!state.in_sequence) {
        handler.screen_char(static_cast<std::uint8_t>(c));
        return;
    }
    if (state.after_escape) {
        if (c != '[') {
            abandon_sequence(state);
            handler.lone_escape();
            return;
        }
        state.after_escape = false;
    }
    if (c == ascii::CR) {
        abandon_sequence(state);
        return;
    }
    if (is_final_byte(c)) {
        // Collected from its "[" on.
        const std::string text = std::move(state.sequence_text);
        abandon_sequence(state);
        handler.sequence(c, std::string_view(text).substr(std::min<std::size_t>(1, text.size())));
        return;
    }
    if (state.sequence_text.size() < ANSI_SEQUENCE_LENGTH) state.sequence_text.push_back(c);
}

// A screen file's text drawn: the fastest way that fits each stretch of it.
template <class Blocks, class Handler>
void draw(AnsiState& state, Handler handler, std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!state.in_sequence) {
            pos = art_run<Blocks>(state, handler, text, pos);
            if (pos == text.size()) break;
            // Text between sequences goes to the screen as one piece, and a whole sequence is
            // carried out straight from the text.
            const std::size_t glyphs = glyphs_end(text, pos);
            if (glyphs > pos) {
                handler.glyphs(bytes_of(text.data() + pos), glyphs - pos);
                pos = glyphs;
                continue;
            }
            if (role_outside(text[pos]) == SCREEN_CONTROL) {
                handler.screen_char(static_cast<std::uint8_t>(text[pos++]));
                continue;
            }
            const std::size_t end = whole_sequence_end(state, text, pos);
            if (end != std::string_view::npos) {
                handler.sequence(text[end], text.substr(pos + 2, end - pos - 2));
                pos = end + 1;
                continue;
            }
        }
        step(state, handler, text[pos++]);
    }
}

// The same text for a handler that draws nothing: the text between sequences is passed over.
template <class Handler>
void follow(AnsiState& state, Handler handler, std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!state.in_sequence) {
            const void* escape = std::memchr(text.data() + pos, ascii::ESC, text.size() - pos);
            if (!escape) return;
            pos = static_cast<std::size_t>(static_cast<const char*>(escape) - text.data());
            const std::size_t end = whole_sequence_end(state, text, pos);
            if (end != std::string_view::npos) {
                handler.sequence(text[end], text.substr(pos + 2, end - pos - 2));
                pos = end + 1;
                continue;
            }
            state.in_sequence = state.after_escape = true;
            ++pos;
            continue;
        }
        step(state, handler, text[pos++]);
    }
}

}  // namespace ansi_parser
