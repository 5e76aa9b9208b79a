#include "platform/terminal_profile.h"

#include "platform/ascii.h"
#include "platform/control_sequences.h"
#include "platform/cp437.h"

namespace {

struct ProfileWord {
    std::string_view word;
    TerminalProfile profile;
};
constexpr ProfileWord PROFILE_WORDS[] = {
    {"cp437", TerminalProfile::cp437}, {"vt", TerminalProfile::vt},
    {"utf8", TerminalProfile::utf8},   {"ascii", TerminalProfile::ascii},
    {"auto", TerminalProfile::detect},
};

// A VT terminal's "clear the screen": the ANSI-BBS form feed also puts the cursor home.
constexpr FixedSequence CLEAR_SCREEN_SEQUENCE =
    fixed_bytes(csi_seq::CURSOR_HOME) + fixed_bytes(csi_seq::ERASE_DISPLAY);
constexpr std::string_view CLEAR_SCREEN = CLEAR_SCREEN_SEQUENCE.view();
static_assert(CLEAR_SCREEN.size() == ProfileEncoder::MAX_EXPANSION);

// A music sequence longer than this lost its control-N: what follows is text again.
constexpr std::size_t MAX_MUSIC = 1024;

// The nearest ASCII of CP437 128-255: letters without their accents, lines as | - = and +,
// shades and blocks by how much of the cell they fill.
constexpr std::string_view ASCII_HIGH_HALF =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--?"
    "?!<>"
    ".:#|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";
static_assert(ASCII_HIGH_HALF.size() == 128);

// The pictures of the control codes 0-31, for those that are not controls on a terminal.
constexpr std::string_view ASCII_CONTROL_PICTURES = " oo******o******><|!PS-|^v><L-^v";
static_assert(ASCII_CONTROL_PICTURES.size() == 32);

// Bytes every terminal takes as controls: they pass as they are in every profile.
bool is_terminal_control(std::uint8_t byte) {
    switch (byte) {
        case ascii::NUL:
        case ascii::BEL:
        case ascii::BS:
        case ascii::TAB:
        case ascii::LF:
        case ascii::CR:
        case ascii::ESC:
            return true;
        default:
            return false;
    }
}

char ascii_for(std::uint8_t byte) {
    if (byte >= 0x80) return ASCII_HIGH_HALF[byte - 0x80u];
    if (byte < 0x20) return ASCII_CONTROL_PICTURES[byte];
    if (byte == static_cast<std::uint8_t>(ascii::DEL)) return '^';  // the PC's little house
    return static_cast<char>(byte);
}

}  // namespace

std::optional<TerminalProfile> terminal_profile_from_word(std::string_view word) {
    for (const ProfileWord& entry : PROFILE_WORDS) {
        if (entry.word.size() != word.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < word.size() && same; ++i) {
            const char c =
                word[i] >= 'A' && word[i] <= 'Z' ? static_cast<char>(word[i] + 32) : word[i];
            same = c == entry.word[i];
        }
        if (same) return entry.profile;
    }
    return std::nullopt;
}

std::string_view terminal_profile_word(TerminalProfile profile) {
    for (const ProfileWord& entry : PROFILE_WORDS) {
        if (entry.profile == profile) return entry.word;
    }
    return "cp437";
}

void ProfileEncoder::set_profile(TerminalProfile profile) {
    profile_ = profile;
    state_ = State::text;
    music_length_ = 0;
}

bool ProfileEncoder::passes_through() const {
    return profile_ == TerminalProfile::cp437 || profile_ == TerminalProfile::detect;
}

void ProfileEncoder::put_text(std::uint8_t byte, std::string& out) const {
    if (byte == static_cast<std::uint8_t>(ascii::FF)) {
        out += CLEAR_SCREEN;
        return;
    }
    if (profile_ == TerminalProfile::vt || is_terminal_control(byte) ||
        (byte >= 0x20 && byte < 0x7F)) {
        out.push_back(static_cast<char>(byte));
        return;
    }
    if (profile_ == TerminalProfile::ascii) {
        out.push_back(ascii_for(byte));
        return;
    }
    utf8_append(out, cp437_to_unicode(byte));
}

void ProfileEncoder::encode(const std::uint8_t* bytes, std::size_t count, std::string& out) {
    if (passes_through()) {
        out.append(reinterpret_cast<const char*>(bytes), count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t b = bytes[i];
        switch (state_) {
            case State::text:
                if (b == static_cast<std::uint8_t>(ascii::ESC)) {
                    state_ = State::escape;  // held until the next byte says what it starts
                } else {
                    put_text(b, out);
                }
                break;
            case State::escape:
                if (b == '[') {
                    state_ = State::csi_start;
                    break;
                }
                out.push_back(ascii::ESC);
                if (b == static_cast<std::uint8_t>(ascii::ESC)) break;  // still one held
                state_ = State::text;
                put_text(b, out);
                break;
            case State::csi_start:
                if (b == 'M') {
                    state_ = State::music;
                    music_length_ = 0;
                    break;
                }
                out += CSI;  // held until the byte after it said it was no music
                state_ = State::csi;
                [[fallthrough]];
            case State::csi:
                if (b >= 0x20 && b <= 0x3F) {
                    out.push_back(static_cast<char>(b));  // parameters and intermediates
                } else if (b >= 0x40 && b <= 0x7E) {
                    out.push_back(static_cast<char>(b));  // the final byte
                    state_ = State::text;
                } else {
                    state_ = State::text;  // a broken sequence: the byte starts afresh
                    --i;
                }
                break;
            case State::music:
                if (b == static_cast<std::uint8_t>(ascii::SO) || ++music_length_ > MAX_MUSIC) {
                    state_ = State::text;
                }
                break;
        }
    }
}

void ProfileEncoder::encode(std::string_view text, std::string& out) {
    encode(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), out);
}
