// Screen-file bytes through the local interpreter, fed in pieces whose sizes come from the
// input, so that sequences are split at every kind of boundary. The short cuts are checked
// against the general way: the pieces must leave what the same bytes one at a time leave, and a
// screen drawn only from the notice row down must keep that row, the cursor and the colours.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "door/ansi.h"
#include "platform/clock.h"
#include "platform/console/screen.h"
#include "tests/support/ansi_outcome.h"

namespace {

constexpr int NOTICE_ROW = 24;

void start() {
    screen_reset();
    ansi_state_reset();
    // The door's text window, with the status row below it.
    screen_window(1, 1, SCREEN_COLUMNS, NOTICE_ROW);
}

void write_in_pieces(std::string_view text, std::size_t piece) {
    for (std::size_t at = 0; at < text.size(); at += piece)
        ansi_write(text.substr(at, piece));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    clock_set_manual(2026, 3, 7, 12, 0, 0);
    if (size == 0) return 0;
    // Pieces of 1 to 16 bytes, or (high bit) the rest of the input whole.
    const std::size_t piece = data[0] & 0x80 ? size : 1 + data[0] % 16;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    start();
    write_in_pieces(text, piece);
    const AnsiOutcome in_pieces = ansi_outcome_from_row(1);
    const AnsiOutcome kept = ansi_outcome_from_row(NOTICE_ROW);

    start();
    write_in_pieces(text, 1);
    if (!(ansi_outcome_from_row(1) == in_pieces)) std::abort();

    start();
    screen_draw_from_row(NOTICE_ROW);
    write_in_pieces(text, piece);
    screen_draw_from_row(1);
    if (!(ansi_outcome_from_row(NOTICE_ROW) == kept)) std::abort();
    return 0;
}
