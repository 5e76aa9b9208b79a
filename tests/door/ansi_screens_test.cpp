// The interpreter paints the screen it is given with the state it is given: two screens at once
// keep apart, and the sixteen-bytes-at-a-time path in plain C++ (every processor's) leaves what
// the processor's own instructions leave.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "door/ansi.h"
#include "platform/clock.h"
#include "platform/console/screen.h"
#include "tests/support/ansi_outcome.h"
#include "tests/support/test_paths.h"
#include "tests/support/whole_file.h"

namespace {

// A screen paired with the interpreter state that draws on it, so a test can run several side by
// side. The window is set after the reset and ends at row 24, leaving the row below it outside the
// scrolling text area.
struct OwnScreen {
    TextScreen shown;
    AnsiState state;
    OwnScreen() {
        screen_reset(shown);
        screen_window(shown, 1, 1, SCREEN_COLUMNS, 24);
    }
};

std::string shipped_screens() {
    std::string all;
    for (const char* name : {"TBLOGO.ANS", "TBBOARD.ANS", "TBBONUS.ANS", "TAMBHIGH.ANS"}) {
        const std::string contents = read_whole_file(source_dir() / "data" / name);
        // Each file counts only up to its first Ctrl-Z byte. Without one, find gives npos and
        // substr keeps the whole file.
        all += contents.substr(0, contents.find('\x1a'));
    }
    return all;
}

// Every shape the block path meets or must leave alone, each longer than a block.
std::vector<std::pair<std::string, std::string>> inputs() {
    std::string controls;
    // The counter is an int because a char could never reach 256 and the loop would not end. Byte
    // 65, for example, adds "A" and then ESC[25m, since 65 % 40 is 25.
    for (int c = 0; c < 256; ++c)
        controls += std::string(1, static_cast<char>(c)) + "\x1b[" + std::to_string(c % 40) + "m";
    return {
        {"the shipped screens", shipped_screens()},
        {"every byte beside a colour sequence", controls},
        {"sequences at each place in a block",
         "abc\x1b[1;1Hdefghijklmnopqrstuvwxyz\x1b[0;1;33;44mABCDEFGHIJKLMN\x1b[12;40f"
         "0123456789012345\x1b[5C\x1b[2A\x1b[K\x1b[s\x1b[20;1H\x1b[u\x1b[2Jend of it all here"},
        {"sequences cut by the end of a block or no final byte",
         "0123456789abc\x1b[0;1;33;44;5;37m0123456789abcdef\x1b[;;;;;;;;;;;;;;;;;;;;;;x\x1b[12"
         "\x1b[?25h\x1bx\x1b[12;\rtail of the text ends here"},
        {"high bytes and glyphs below a space", std::string(40, '\xdb') + "\x01\x02\x7f\x80\xff" +
                                                    std::string(40, '\xb0') +
                                                    "\x1b[0;30;47m\x1b[5;44m\b\b\r\n\x07"},
    };
}

TEST(AnsiScreens, ThePortableBlockPathLeavesWhatTheNativeOneLeaves) {
    clock_set_manual(2026, 3, 7, 12, 0, 0);
    for (const auto& [what, text] : inputs())
        for (const std::size_t piece : {text.size(), std::size_t{17}, std::size_t{5}}) {
            // Both interpreters must begin each round from equal state, or a difference could come
            // from the round before.
            ansi_state_reset();
            OwnScreen native, portable;
            // The full size gives one call, 17 is a sixteen-byte block plus one byte, and 5 never
            // fills a block, so sequences are also cut between calls. The last substr is simply
            // shorter.
            for (std::size_t at = 0; at < text.size(); at += piece) {
                const std::string_view part = std::string_view(text).substr(at, piece);
                ansi_write_to(native.shown, native.state, part);
                ansi_write_portably(portable.shown, portable.state, part);
            }
            EXPECT_TRUE(ansi_outcome_of(native.shown, native.state, 1) ==
                        ansi_outcome_of(portable.shown, portable.state, 1))
                << what << ", pieces of " << piece;
        }
}

TEST(AnsiScreens, TwoScreensDrawnAtOnceComeOutAsEachAlone) {
    clock_set_manual(2026, 3, 7, 12, 0, 0);
    const auto all = inputs();
    const std::string& first = all[0].second;
    // The const reference keeps the joined temporary string alive to the end of the test.
    const std::string& second = all[2].second + all[3].second;
    const auto alone = [](const std::string& text) {
        OwnScreen own;
        ansi_write_to(own.shown, own.state, text);
        return ansi_outcome_of(own.shown, own.state, 1);
    };
    ansi_state_reset();
    const AnsiOutcome first_alone = alone(first), second_alone = alone(second);

    // Pieces that leave each screen in the middle of a sequence while the other is drawn.
    screen_reset();
    ansi_state_reset();
    OwnScreen a, b;
    // Three bytes at a time, the second text goes out as "abc", then ESC[1, then ;1H, so its
    // cursor sequence is still open while the first screen is drawn.
    for (std::size_t at = 0; at < std::max(first.size(), second.size()); at += 3) {
        // The texts differ in length, and substr throws once its start lies beyond the end, so the
        // shorter one must drop out.
        if (at < first.size())
            ansi_write_to(a.shown, a.state, std::string_view(first).substr(at, 3));
        if (at < second.size())
            ansi_write_to(b.shown, b.state, std::string_view(second).substr(at, 3));
    }
    EXPECT_TRUE(ansi_outcome_of(a.shown, a.state, 1) == first_alone);
    EXPECT_TRUE(ansi_outcome_of(b.shown, b.state, 1) == second_alone);
    // Neither touched the program's screen or interpreter.
    EXPECT_TRUE(ansi_outcome_from_row(1) == [] {
        OwnScreen untouched;
        // The constructor also set a window, so this second reset matches the program's screen,
        // which was only reset above.
        screen_reset(untouched.shown);
        return ansi_outcome_of(untouched.shown, untouched.state, 1);
    }());
}

}  // namespace
