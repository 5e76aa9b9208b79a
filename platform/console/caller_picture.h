#pragma once
// The text screen drawn on a terminal that is not known to be the sysop's, in a run marked
// local: in practice a BBS's pty with a caller on it. It is drawn as a caller's terminal reads
// it (ANSI colours and cursor moves, the PC characters in the line's terminal profile: CP437
// bytes by default, never the locale's characters), and without the bottom row, where the
// sysop's status line stands.

#include <array>
#include <cstdint>
#include <string>

#include "platform/console/screen.h"
#include "platform/terminal_profile.h"

class CallerPicture {
  public:
    explicit CallerPicture(TerminalProfile profile);
    // The bytes that bring the terminal from what it shows to `now` (rows 1 to its rows - 1),
    // with the cursor where the screen has it. `terminal_lines` is the terminal's height (0 when
    // not known): its bottom-right cell is never written, so that nothing scrolls.
    std::string update(const TextScreen& now, int terminal_lines);
    // Everything is drawn again at the next update (the terminal may hold anything).
    void forget() { valid_ = false; }

  private:
    void move_to(int row, int column, std::string& out);
    void set_attr(std::uint8_t attr, std::string& out);

    ProfileEncoder encoder_;
    std::array<ScreenCell, SCREEN_COLUMNS * SCREEN_MAX_ROWS> shown_{};
    bool valid_ = false;
    int cursor_row_ = 0, cursor_column_ = 0;  // 0: not known
    int attr_ = -1;                           // -1: not known
};
