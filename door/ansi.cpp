#include "door/ansi.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/ascii.h"
#include "platform/console/screen.h"
#include "platform/control_sequences.h"
#include "platform/pc_colours.h"

AnsiState ansi_state;

namespace {

// Ends an ANSI music sequence.
constexpr char SHIFT_OUT = ascii::SO;
constexpr int BLINK = 128;
constexpr int BRIGHT = 8;
constexpr int TAB_WIDTH = 8;
constexpr int LAST_ROW = 25;

constexpr bool is_terminator(char c) {
    switch (c) {
        case SHIFT_OUT:
        case 'A':
        case 'B':
        case 'C':
        case 'D':
        case 'H':
        case 'J':
        case 'K':
        case 'f':
        case 'k':
        case 'm':
        case 's':
        case 'u':
            return true;
        default:
            return false;
    }
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// A parameter is one digit, or two when a second follows; anything longer is read as separate
// parameters. Returns -1 for a missing parameter and advances `pos` past the digits used.
int read_parameter(std::string_view params, std::size_t& pos) {
    if (pos >= params.size() || !is_digit(params[pos])) return -1;
    int value = params[pos++] - '0';
    if (pos < params.size() && is_digit(params[pos])) value = 10 * value + (params[pos++] - '0');
    return value;
}

int count_or_one(std::string_view params) {
    std::size_t pos = 0;
    const int n = read_parameter(params, pos);
    return n < 0 ? 1 : n;
}

void move_cursor(int column, int row) {
    screen_goto(column, row);
}

void move_to(std::string_view params) {
    std::size_t pos = 0;
    int row = read_parameter(params, pos);
    if (row < 0) row = 1;
    ++pos;  // the separator, whatever it is
    int column = read_parameter(params, pos);
    if (column < 0) column = 1;
    move_cursor(column, row);
}

void relative_move(char terminator, int n) {
    const int x = screen_where_x();
    const int y = screen_where_y();
    switch (terminator) {
        case 'A':
            if (y - n >= 1) move_cursor(x, y - n);
            break;
        case 'B':
            if (y + n <= LAST_ROW) move_cursor(x, y + n);
            break;
        case 'C':
            if (x + n <= SCREEN_COLUMNS) move_cursor(x + n, y);
            break;
        default:  // 'D'
            if (x - n >= 1) move_cursor(x - n, y);
            break;
    }
}

int pc_fore(bool bright) {
    return pc_colour_of_hue(ansi_state.ansi_fore) | (bright ? BRIGHT : 0);
}

// False when the sequence did more than set colours (it cleared the window).
bool graphics(std::string_view params) {
    bool colours_only = true;
    AnsiState& s = ansi_state;
    bool reset_seen = false, handled = false, fore_given = false, back_given = false;
    for (std::size_t pos = 0; pos < params.size();) {
        const int v = read_parameter(params, pos);
        if (v < 0) {
            ++pos;
            continue;
        }
        if (v == 0) {
            reset_seen = handled = true;
            s.bold = s.blink = false;
        } else if (v == 1) {
            s.bold = true;
        } else if (v == 2) {
            screen_clear_window();
            handled = true;
            colours_only = false;
        } else if (v == 5) {
            s.blink = handled = true;
        } else if (v >= 30 && v <= 37) {
            handled = fore_given = true;
            s.ansi_fore = static_cast<std::uint16_t>(v - 30);
            screen_text_color(pc_fore(s.bold) + (s.blink ? BLINK : 0));
        } else if (v >= 40 && v <= 47) {
            handled = back_given = true;
            screen_text_background(pc_colour_of_hue(v - 40));
        }
    }
    if (reset_seen) {
        if (!fore_given) {
            screen_text_color(pc_colour::LIGHT_GREY);
            s.ansi_fore = 7;
            if (!back_given) screen_text_background(pc_colour::BLACK);
            if (s.bold || s.blink) screen_text_color(pc_fore(s.bold) + (s.blink ? BLINK : 0));
        } else if (!back_given) {
            screen_text_background(pc_colour::BLACK);
        }
    }
    // ESC[1m, ESC[m and sequences of unknown parameters brighten the current colour.
    if (!handled) screen_text_color(pc_fore(true));
    if (s.bold && !fore_given) screen_text_color(pc_fore(true));
    return colours_only;
}

// ANSI art sets the same few colours thousands of times: what a colour sequence did is
// remembered by its text and the colours it met, and done again without reading it. Colours and
// keys are packed in words, so that a look-up is a few loads and one comparison.
using PackedColours = std::uint64_t;

PackedColours colours_now() {
    return PackedColours{screen.attr} | PackedColours{screen.asked_attr} << 8 |
           PackedColours{ansi_state.ansi_fore} << 16 | PackedColours{ansi_state.bold} << 32 |
           PackedColours{ansi_state.blink} << 33;
}

void set_colours(PackedColours c) {
    screen.attr = static_cast<std::uint8_t>(c);
    screen.asked_attr = static_cast<std::uint8_t>(c >> 8);
    ansi_state.ansi_fore = static_cast<std::uint16_t>(c >> 16);
    ansi_state.bold = ((c >> 32) & 1) != 0;
    ansi_state.blink = ((c >> 33) & 1) != 0;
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

ColourKey colour_key(std::string_view params) {
    ColourKey key;
    const std::size_t low = std::min<std::size_t>(params.size(), 8);
    key.text[0] = word_of(params.data(), low);
    key.text[1] = word_of(params.data() + low, params.size() - low);
    key.length_and_colours = params.size() | colours_now() << 8;
    return key;
}

std::size_t remembered_slot(const ColourKey& key) {
    const std::uint64_t mixed = (key.text[0] * 0x9E3779B97F4A7C15u) ^
                                (key.text[1] * 0xC2B2AE3D27D4EB4Fu) ^
                                (key.length_and_colours * 0x165667B19E3779F9u);
    return static_cast<std::size_t>(mixed >> 55) % remembered_colours.size();
}

// Nearly every colour sequence of ANSI art is "0;3F;4B" or "0;1;3F;4B": a reset, then both
// colours, which leave nothing of the colours before. Done from the text alone, given the eight
// bytes before the terminator as a word, the first lowest: "[0;3F;4B" or ";1;3F;4B" (after a
// "0"). False for any other sequence.
bool full_colour_sequence(std::uint64_t last_eight, std::string_view params) {
    if constexpr (std::endian::native != std::endian::little) return false;
    // F and B from 0 to 7: their low three bits are free.
    constexpr std::uint64_t SHAPE = 0xF8FFFFF8FFFFFFFFu;
    constexpr std::uint64_t PLAIN = 0x30343B30333B305Bu;  // "[0;30;40"
    constexpr std::uint64_t BOLD = 0x30343B30333B313Bu;   // ";1;30;40"
    bool bold = false;
    if (params.size() == 9 && params[0] == '0' && (last_eight & SHAPE) == BOLD) {
        bold = true;
    } else if (params.size() != 7 || (last_eight & SHAPE) != PLAIN) {
        return false;
    }
    const auto fore = static_cast<std::uint16_t>((last_eight >> 32) & 7);
    const auto back = static_cast<int>((last_eight >> 56) & 7);
    const auto attr = static_cast<std::uint8_t>(pc_colour_of_hue(back) << 4 |
                                                pc_colour_of_hue(fore) | (bold ? BRIGHT : 0));
    screen.attr = screen.asked_attr = attr;
    ansi_state.ansi_fore = fore;
    ansi_state.bold = bold;
    ansi_state.blink = false;
    return true;
}

// Any other colour sequence: from memory when it was met before with the same colours.
void remembered_colour_sequence(std::string_view params) {
    if (params.size() > REMEMBERED_TEXT) {
        graphics(params);
        return;
    }
    const ColourKey key = colour_key(params);
    RememberedColours& r = remembered_colours[remembered_slot(key)];
    if (r.key.same_as(key)) {
        set_colours(r.after);
        return;
    }
    if (!graphics(params)) return;
    r.key = key;
    r.after = colours_now();
}

void colour_sequence(std::string_view params) {
    std::uint64_t last_eight = 0;
    if (params.size() == 9) {
        std::memcpy(&last_eight, params.data() + 1, 8);
    } else if (params.size() == 7) {
        std::memcpy(&last_eight, params.data(), 7);
        last_eight = last_eight << 8 | '[';
    }
    if (!full_colour_sequence(last_eight, params)) remembered_colour_sequence(params);
}

void carry_out(char terminator, std::string_view text) {
    // `text` starts with "[" and holds what was collected before the terminator.
    const std::string_view params = text.substr(std::min<std::size_t>(1, text.size()));
    switch (terminator) {
        case 'K':
        case 'k':
            screen_clear_eol();
            break;
        case 's':
            ansi_state.saved_column = static_cast<std::uint16_t>(screen_where_x());
            ansi_state.saved_row = static_cast<std::uint16_t>(screen_where_y());
            break;
        case 'u':
            move_cursor(ansi_state.saved_column, ansi_state.saved_row);
            break;
        case 'A':
        case 'B':
        case 'C':
        case 'D':
            relative_move(terminator, count_or_one(params));
            break;
        case 'H':
        case 'f':
            move_to(params);
            break;
        case 'm':
        case 'J':
            colour_sequence(params);
            break;
        default:  // SHIFT_OUT: "[M" and the music
            ansi_play(text.substr(std::min<std::size_t>(2, text.size())));
            break;
    }
}

void abandon_sequence() {
    ansi_state.in_sequence = false;
    ansi_state.after_escape = false;
    ansi_state.sequence_text.clear();
}

void write_tab() {
    // At least one space, then on to the next multiple of 8; the bound only guards a screen
    // whose cursor would not move.
    for (int i = 0; i < SCREEN_COLUMNS; ++i) {
        screen_write_char(' ');
        if (screen_where_x() % TAB_WIDTH == 0) break;
    }
}

// What a byte of a screen file is to the fast paths: drawn as it is, drawn as the screen
// does with CR, LF, BS and BEL, or interpreted (ESC, FF, TAB); and inside a sequence, collected,
// ending it, or anything else (ESC, FF, TAB, CR), which the byte-at-a-time path takes.
enum ByteRole : std::uint8_t { GLYPH = 0, SCREEN_CONTROL = 1, INTERPRETED = 2 };
enum SequenceRole : std::uint8_t { COLLECTED = 0, TERMINATOR = 1, SPECIAL = 2 };

struct ByteRoles {
    std::array<std::uint8_t, 256> outside{};
    std::array<std::uint8_t, 256> inside{};
};

constexpr ByteRoles BYTE_ROLES = [] {
    ByteRoles roles;
    for (int c = 0; c < 256; ++c)
        if (screen_is_control(static_cast<std::uint8_t>(c)))
            roles.outside[static_cast<std::size_t>(c)] = SCREEN_CONTROL;
    for (const char c : {ascii::ESC, ascii::FF, ascii::TAB}) {
        roles.outside[static_cast<std::uint8_t>(c)] = INTERPRETED;
        roles.inside[static_cast<std::uint8_t>(c)] = SPECIAL;
    }
    roles.inside[static_cast<std::uint8_t>(ascii::CR)] = SPECIAL;
    for (int c = 0; c < 256; ++c)
        if (is_terminator(static_cast<char>(c)))
            roles.inside[static_cast<std::size_t>(c)] = TERMINATOR;
    return roles;
}();

std::uint8_t role_outside(char c) {
    return BYTE_ROLES.outside[static_cast<std::uint8_t>(c)];
}

// Where the glyphs from `pos` end: the first byte that is not drawn as it is. Every other byte
// is below a space, so eight bytes at a time are passed over while none of them is.
std::size_t glyphs_end(std::string_view text, std::size_t pos) {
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

// A whole sequence at `pos` (its escape): "[", what is collected and a terminator, with nothing
// in it that the byte-at-a-time path treats on its own. Gives the terminator's position, so that
// the sequence can be carried out straight from the text; npos sends it the byte-at-a-time way.
std::size_t whole_sequence_end(std::string_view text, std::size_t pos) {
    // A form feed or tab before "[" is drawn, and what follows it is text.
    if (text[pos] != ascii::ESC || !ansi_state.sequence_text.empty() || pos + 1 >= text.size() ||
        text[pos + 1] != '[')
        return std::string_view::npos;
    // "[" and what follows it, as long as the collected text is kept whole.
    const std::size_t last = std::min(text.size() - 1, pos + 1 + ANSI_SEQUENCE_LENGTH);
    std::size_t at = pos + 2;
    if constexpr (std::endian::native == std::endian::little) {
        // Parameters are digits and ";" as a rule: passed over eight at a time, up to the first
        // byte that is neither.
        constexpr std::uint64_t HIGHS = 0x8080808080808080u;
        while (at + 8 <= last) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + at, sizeof word);
            const std::uint64_t low_bits = word & ~HIGHS;
            const std::uint64_t from_digits = low_bits + 0x5050505050505050u;     // at least '0'
            const std::uint64_t past_semicolon = low_bits + 0x4444444444444444u;  // above ';'
            const std::uint64_t other = ~(from_digits & ~past_semicolon & ~word) & HIGHS;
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

void interpret(char c) {
    AnsiState& s = ansi_state;
    if (c == ascii::FF) {
        screen_clear_window();
        return;
    }
    if (c == ascii::TAB) {
        write_tab();
        return;
    }
    if (c == ascii::ESC) {
        s.in_sequence = s.after_escape = true;
        return;
    }
    if (!s.in_sequence) {
        screen_write_char(static_cast<std::uint8_t>(c));
        return;
    }
    if (s.after_escape) {
        if (c != '[') {
            s.bold = s.blink = false;
            abandon_sequence();
            screen_write_char(static_cast<std::uint8_t>(ascii::ESC));
            return;
        }
        s.after_escape = false;
    }
    if (c == ascii::CR) {
        abandon_sequence();
        return;
    }
    if (is_terminator(c)) {
        const std::string text = std::move(s.sequence_text);
        abandon_sequence();
        carry_out(c, text);
        return;
    }
    if (s.sequence_text.size() < ANSI_SEQUENCE_LENGTH) s.sequence_text.push_back(c);
}

#if defined(__SSE2__)
// The bulk of ANSI art: glyphs and the whole sequences between them, looked at sixteen bytes at a
// time while sixteen are there. Stops at the first thing it leaves to the general way (a byte
// that is interpreted, an escape not followed by a short sequence of digits and ";", the last
// bytes of the text) and gives its position.
std::size_t art_run(std::string_view text, std::size_t pos) {
    if (text.size() - pos < 16 || !ansi_state.sequence_text.empty()) return pos;
    const char* const bytes = text.data();
    const char* at = bytes + pos;
    const char* const last_block = bytes + text.size() - 16;
    const __m128i last_control = _mm_set1_epi8(0x1F);  // the last byte below a space
    const __m128i digit_zero = _mm_set1_epi8('0');
    const __m128i up_to_semicolon = _mm_set1_epi8(';' - '0');
    const char* glyphs = at;  // the run of glyphs not yet drawn begins here
    const auto draw_glyphs = [&glyphs, &at] {
        if (at > glyphs)
            screen_write_short_glyphs(reinterpret_cast<const std::uint8_t*>(glyphs),
                                      static_cast<std::size_t>(at - glyphs));
    };
    while (at <= last_block) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const auto below_space = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(block, last_control), block)));
        if (below_space == 0) {
            at += 16;
            continue;
        }
        at += std::countr_zero(below_space);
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
            screen_write_char(static_cast<std::uint8_t>(c));
            glyphs = ++at;
            continue;
        }
        draw_glyphs();
        // An escape, "[", then digits and ";" up to a terminator, all in the sixteen bytes.
        const __m128i sequence = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i from_digits = _mm_sub_epi8(sequence, digit_zero);
        const auto collected = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_min_epu8(from_digits, up_to_semicolon), from_digits)));
        // Bits 0 and 1 are the escape and "[", neither of them collected.
        const unsigned others = ~collected & 0xFFFCu;
        if (at[1] != '[' || others == 0) return static_cast<std::size_t>(at - bytes);
        const auto end = static_cast<std::size_t>(std::countr_zero(others));
        const char terminator = at[end];
        const std::string_view params(at + 2, end - 2);
        if (terminator == 'm') {
            std::uint64_t last_eight = 0;
            if (end >= 9) std::memcpy(&last_eight, at + end - 8, 8);
            if (!full_colour_sequence(last_eight, params)) remembered_colour_sequence(params);
        } else if (terminator == 'H' || terminator == 'f') {
            move_to(params);
        } else if (terminator == 'C') {
            relative_move(terminator, count_or_one(params));
        } else if (is_terminator(terminator)) {
            carry_out(terminator, std::string_view(at + 1, end - 1));
        } else {
            return static_cast<std::size_t>(at - bytes);
        }
        glyphs = at += end + 1;
    }
    draw_glyphs();
    return static_cast<std::size_t>(at - bytes);
}
#else
std::size_t art_run(std::string_view, std::size_t pos) {
    return pos;
}
#endif

}  // namespace

void ansi_reset() {
    music_state = MusicState{};
    abandon_sequence();
    ansi_state.bold = ansi_state.blink = false;
    screen_writeln(" ANSI-BBS driver routines installed.");
    screen_writeln(" Local rendering of the caller's screens, with ANSI music on the speaker.");
    screen_writeln(" Part of the Tamble door.");
}

void ansi_write(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!ansi_state.in_sequence) {
            pos = art_run(text, pos);
            if (pos == text.size()) break;
            // Text between sequences goes to the screen as one piece, and a whole sequence is
            // carried out straight from the text.
            const std::size_t glyphs = glyphs_end(text, pos);
            if (glyphs > pos) {
                screen_write_glyphs(bytes + pos, glyphs - pos);
                pos = glyphs;
                continue;
            }
            if (role_outside(text[pos]) == SCREEN_CONTROL) {
                screen_write_char(bytes[pos++]);
                continue;
            }
            const std::size_t end = whole_sequence_end(text, pos);
            if (end != std::string_view::npos) {
                carry_out(text[end], text.substr(pos + 1, end - pos - 1));
                pos = end + 1;
                continue;
            }
        }
        interpret(text[pos++]);
    }
}

void ansi_follow(std::string_view text) {
    AnsiState& s = ansi_state;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!s.in_sequence) {
            // Text between sequences draws nothing here.
            const void* escape = std::memchr(text.data() + pos, ascii::ESC, text.size() - pos);
            if (!escape) return;
            pos = static_cast<std::size_t>(static_cast<const char*>(escape) - text.data());
            const std::size_t end = whole_sequence_end(text, pos);
            if (end != std::string_view::npos) {
                if (text[end] == SHIFT_OUT)
                    carry_out(text[end], text.substr(pos + 1, end - pos - 1));
                pos = end + 1;
                continue;
            }
            s.in_sequence = s.after_escape = true;
            ++pos;
            continue;
        }
        const char c = text[pos++];
        if (c == ascii::FF || c == ascii::TAB) continue;  // drawn, and the sequence goes on
        if (c == ascii::ESC) {
            s.after_escape = true;
        } else if (s.after_escape && c != '[') {
            s.bold = s.blink = false;
            abandon_sequence();
        } else if (c == ascii::CR) {
            abandon_sequence();
        } else if (is_terminator(c)) {
            const std::string sequence = std::move(s.sequence_text);
            abandon_sequence();
            if (c == SHIFT_OUT) carry_out(c, sequence);
        } else {
            s.after_escape = false;
            if (s.sequence_text.size() < ANSI_SEQUENCE_LENGTH) s.sequence_text.push_back(c);
        }
    }
}

void ansi_state_reset() {
    ansi_state = AnsiState{};
    music_state = MusicState{};
    remembered_colours = {};
}
