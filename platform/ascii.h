#pragma once
// The ASCII control characters the programs give a meaning: line ends, keys and the bytes of
// the terminal sequences. Each says what it is; a user of one names what it does there.

namespace ascii {
inline constexpr char NUL = 0;
inline constexpr char CTRL_A = 1;
inline constexpr char CTRL_C = 3;
inline constexpr char BEL = 7;
inline constexpr char BS = 8;
inline constexpr char TAB = 9;
inline constexpr char LF = 10;
inline constexpr char CTRL_K = 11;
inline constexpr char FF = 12;
inline constexpr char CR = 13;
// Shift out, control-N.
inline constexpr char SO = 14;
inline constexpr char CTRL_S = 19;
// Control-Z: the end of a DOS text.
inline constexpr char SUB = 26;
inline constexpr char ESC = 27;
inline constexpr char DEL = 127;
}  // namespace ascii
