#pragma once
// The ANSI vocabulary every floor and program speaks: the order in which ANSI numbers the PC's
// eight hues, and the one writer of control sequences (CSI, ESC "[" parameters final byte), so
// that no file spells an escape sequence by hand.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// The introducers: CSI (control sequence) and OSC (operating system command, ended by BEL).
inline constexpr std::string_view CSI = "\x1b[";
inline constexpr std::string_view OSC = "\x1b]";

// ANSI hue n (the n of SGR 3n and 4n) is PC colour ANSI_HUE_ORDER[n]: black, red, green, brown,
// blue, magenta, cyan, grey. The order swaps red and blue, cyan and brown, so it is its own
// inverse and serves both ways.
inline constexpr std::array<std::uint8_t, 8> ANSI_HUE_ORDER = {0, 4, 2, 6, 1, 5, 3, 7};

// The ANSI hue of a PC colour's low three bits, and the PC colour (0-7) of an ANSI hue.
constexpr int ansi_hue(int pc_colour) {
    return ANSI_HUE_ORDER[static_cast<std::size_t>(pc_colour & 7)];
}
constexpr int pc_colour_of_hue(int hue) {
    return ANSI_HUE_ORDER[static_cast<std::size_t>(hue & 7)];
}

// SGR parameters by the standard's names, where the programs use them.
namespace sgr {
inline constexpr int RESET = 0;
inline constexpr int BOLD = 1;
inline constexpr int BLINK = 5;
inline constexpr int FOREGROUND = 30;  // plus the hue
inline constexpr int BACKGROUND = 40;  // plus the hue
}  // namespace sgr

// A control sequence fixed when the program is built, for the places that may not allocate (a
// crash restore) or keep a sequence as a constant.
struct FixedSequence {
    static constexpr std::size_t CAPACITY = 40;
    std::array<char, CAPACITY> bytes{};
    std::size_t size = 0;

    constexpr std::string_view view() const { return {bytes.data(), size}; }
    constexpr FixedSequence& append(std::string_view text) {
        for (const char c : text)
            bytes[size++] = c;  // past CAPACITY: not a constant expression, so no build
        return *this;
    }
    friend constexpr FixedSequence operator+(FixedSequence left, const FixedSequence& right) {
        return left.append(right.view());
    }
};

// CSI, the parameters as they are, the final byte.
constexpr FixedSequence csi_fixed(std::string_view parameters, char final_byte) {
    FixedSequence sequence;
    sequence.append(CSI).append(parameters).append(std::string_view(&final_byte, 1));
    return sequence;
}
// Any other bytes (a control code, a two-byte escape) to join with them.
constexpr FixedSequence fixed_bytes(std::string_view bytes) {
    FixedSequence sequence;
    sequence.append(bytes);
    return sequence;
}

// The fixed sequences the programs send, by the standard's names.
namespace csi_seq {
inline constexpr FixedSequence SGR_RESET_SEQUENCE = csi_fixed("0", 'm');
inline constexpr std::string_view SGR_RESET = SGR_RESET_SEQUENCE.view();  // SGR 0
inline constexpr FixedSequence ERASE_DISPLAY_SEQUENCE = csi_fixed("2", 'J');
inline constexpr std::string_view ERASE_DISPLAY = ERASE_DISPLAY_SEQUENCE.view();  // ED 2
inline constexpr FixedSequence CURSOR_HOME_SEQUENCE = csi_fixed("", 'H');
inline constexpr std::string_view CURSOR_HOME = CURSOR_HOME_SEQUENCE.view();  // CUP, no parameters
inline constexpr FixedSequence REPORT_CURSOR_SEQUENCE = csi_fixed("6", 'n');
inline constexpr std::string_view REPORT_CURSOR = REPORT_CURSOR_SEQUENCE.view();  // DSR 6
}  // namespace csi_seq

// CSI, the parameters as they are, the final byte, added to `out`.
void csi_append(std::string& out, std::string_view parameters, char final_byte);
// CSI, the numbers in decimal separated by ";", the final byte.
void csi_append(std::string& out, std::span<const int> numbers, char final_byte);
void csi_append(std::string& out, std::initializer_list<int> numbers, char final_byte);
std::string csi(std::string_view parameters, char final_byte);
std::string csi(std::initializer_list<int> numbers, char final_byte);

// The SGR that sets a PC attribute whole from a reset: 0, bold for a bright foreground, blink
// for bit 7, then the foreground's and the background's hues ("ESC[0;1;5;3F;4Bm").
void sgr_append_attr(std::string& out, std::uint8_t attr);

// OSC, the text, BEL.
std::string osc(std::string_view text);
