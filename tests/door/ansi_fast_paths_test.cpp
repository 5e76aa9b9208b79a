// The interpreter's short cuts must leave what the general way leaves: a screen nobody sees,
// drawn only from the notice row down, and the colour sequence art is made of, read from its
// text alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/ansi.h"
#include "platform/clock.h"
#include "platform/console/screen.h"
#include "tests/support/ansi_outcome.h"
#include "tests/support/test_paths.h"
#include "tests/support/whole_file.h"

namespace {

// The door's screen: a status row below the text window, whose last row the notices use.
void start(bool tall) {
    // Every run begins from the same manual time, screen and interpreter state, so two runs of one
    // text can differ only by what is done after this.
    clock_set_manual(2026, 3, 7, 12, 0, 0);
    screen_reset();
    ansi_state_reset();
    // The mode comes before the window because the window's bottom is taken from screen.rows: 24
    // with 25 rows, 49 with 50.
    if (tall) screen_set_mode(ScreenMode::Font8x8);
    screen_window(1, 1, SCREEN_COLUMNS, screen.rows - 1);
}

std::string shipped_screen(const std::string& name) {
    const std::string contents = read_whole_file(source_dir() / "data" / name);
    // Cuts at the first control-Z; a text without one is kept whole, since find() then gives npos.
    return contents.substr(0, contents.find('\x1a'));
}

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

TEST(AnsiUnseen, NoticeRowCursorAndColoursComeOutAsWhenEveryRowIsDrawn) {
    const std::string shipped = shipped_screen("TBBOARD.ANS") + shipped_screen("TAMBHIGH.ANS") +
                                shipped_screen("TBBONUS.ANS") + shipped_screen("TBLOGO.ANS");
    // With empty files the first two inputs would hold nothing but line ends, and the comparison
    // would pass without testing art.
    ASSERT_GT(shipped.size(), 1000u);
    // Row 24, which many of these texts address, is the notice row on 25 rows only. On 50 rows it
    // lies above the notice row, so the same texts also try positions that are not drawn.
    const std::vector<std::pair<std::string, std::string>> inputs = {
        {"the shipped screens, one after another", shipped},
        {"the shipped screens, scrolled", repeated(shipped + "\r\n\r\n\r\n", 3)},
        {"lines that wrap and scroll",
         repeated("\x1b[0;1;33;44m" + std::string(130, '\xdb') + "\x1b[0;36;40mTamble", 40)},
        {"text written on the notice row, then scrolled up over it",
         "\x1b[24;1H\x1b[0;30;47m Notice row \x1b[K\r\n\x1b[23;70Hwraps into the row below it" +
             repeated("\x1b[1;31m scrolled \r\n", 30)},
        {"moves into the notice row from above, and back",
         repeated("\x1b[3;5Habove\x1b[20B\x1b[10Cbelow\x1b[50;1Hnowhere\x1b[99Ahere", 20)},
        {"saved and restored cursor",
         repeated("\x1b[2;3H\x1b[s\x1b[24;60Hsaved\x1b[u\x1b[5;44mX", 10)},
        {"clears", repeated("\x1b[24;1HA line\x1b[2J\x1b[24;10H\x1b[0;2;33mcleared\f", 8) +
                       "\x1b[24;1H\x1b[44mend\x1b[K"},
        {"control bytes and broken sequences",
         repeated("\x1b[24;1Ha\tb\bc\x01\x1bx\x1b[12;\rd\x1b[Mt255l64c\x0e e\x1b[9;1\x1b[4B f\n",
                  20)},
    };
    for (const bool tall : {false, true}) {
        const int notice_row = (tall ? 50 : 25) - 1;
        // Each text goes in whole and in pieces of seven bytes. A colour sequence such as the
        // twelve-byte "0;1;33;44" one is then cut at least once, so it has to be carried from one
        // call to the next.
        for (const auto& [what, text] : inputs)
            for (const std::size_t piece : {text.size(), std::size_t{7}}) {
                start(tall);
                for (std::size_t at = 0; at < text.size(); at += piece)
                    ansi_write(std::string_view(text).substr(at, piece));
                // Taken before the next start() wipes the screen it describes.
                const AnsiOutcome drawn = ansi_outcome_from_row(notice_row);

                start(tall);
                // The one difference from the run above: rows over the notice row need not be
                // drawn from here on.
                screen_draw_from_row(notice_row);
                for (std::size_t at = 0; at < text.size(); at += piece)
                    ansi_write(std::string_view(text).substr(at, piece));
                // Drawing is given back to all rows before the outcome is read and before the next
                // start(), so the limit covers just the writes above.
                screen_draw_from_row(1);
                EXPECT_TRUE(ansi_outcome_from_row(notice_row) == drawn)
                    << what << (tall ? ", 50 rows" : ", 25 rows") << ", pieces of " << piece;
            }
    }
}

// A form feed or a tab is interpreted alone: a "[" after it begins no sequence, whether the text
// comes whole or a byte at a time.
TEST(AnsiWholeText, AFormFeedOrTabBeforeABracketStartsNoSequence) {
    // Were "\f[H" read as a sequence, the glyphs "[H" would be missing; in the last text " tail"
    // would change colour too.
    for (const std::string text : {"\f[H", "\t[2J", "ab\f[1;1H", "\t[0;1;33;40m tail"}) {
        start(false);
        for (const char c : text)
            ansi_write(std::string_view(&c, 1));
        // The bytewise run is the reference: a call holding only the form feed or tab cannot look
        // ahead to the bracket.
        const AnsiOutcome by_byte = ansi_outcome_from_row(1);
        start(false);
        ansi_write(text);
        EXPECT_TRUE(ansi_outcome_from_row(1) == by_byte) << text;
    }
}

TEST(AnsiUnseen, PlainTextScreenKeepsTheNoticeRowAsWhenEveryRowIsDrawn) {
    // The x and z runs alone make 297 glyphs a round, 3564 in twelve, against 1920 cells in the
    // window, so the text has to scroll through the notice row.
    const std::string text = repeated(std::string(97, 'x') + "\r\n" + std::string(45, 'y') +
                                          "\b\b\r" + std::string(200, 'z') + "\n",
                                      12);
    start(false);
    screen_write(text);
    const AnsiOutcome drawn = ansi_outcome_from_row(24);
    start(false);
    screen_draw_from_row(24);
    screen_write(text);
    screen_draw_from_row(1);
    EXPECT_TRUE(ansi_outcome_from_row(24) == drawn);
}

// "0;3F;4B" and "0;1;3F;4B" are read from their text; a ";" in front (skipped by any reading)
// takes the same sequence the general way.
TEST(AnsiColours, ResetAndBothColoursSetWhatTheGeneralReadingSets) {
    // Both bold forms with all pairs of digits give 200 sequences, among them 38, 39, 48 and 49,
    // which name no plain colour. The near misses include ":", the character just after "9", to
    // catch a digit test that reaches one too far.
    std::vector<std::string> sequences;
    for (const std::string bold : {"", "1;"})
        for (char fore = '0'; fore <= '9'; ++fore)
            for (char back = '0'; back <= '9'; ++back)
                sequences.push_back("0;" + bold + "3" + fore + ";4" + back);
    // Near misses of the two shapes.
    for (const std::string near : {"1;1;34;40", "0;5;34;40", "0;2;34;40", "0;1;34;4:", "0;34;4:",
                                   "0;1:34;40", "5;34;40", "0;3;;40", "0;1;34:40", "0;34;40;"})
        sequences.push_back(near);
    // Split as from() does it, these cover all four pairs of bold and blink: 0x1E is colour 6 with
    // bold, 0xF0 is colour 0 with blink. An attribute the reset failed to clear would show.
    const std::vector<std::uint8_t> starts = {0x07, 0x8F, 0x1E, 0xF0};
    const auto colours = [] {
        // The cursor belongs to the result: a sequence consumed whole leaves it sixteen spaces
        // past column 7, while one shown as text pushes it further.
        return std::vector<int>{screen.attr,      screen.asked_attr, ansi_state.ansi_fore,
                                ansi_state.bold,  ansi_state.blink,  screen.cursor_column,
                                screen.cursor_row};
    };
    for (const std::string& sequence : sequences)
        for (const std::uint8_t attr : starts) {
            const auto from = [attr](const std::string& text, bool by_byte) {
                start(false);
                ansi_write("\x1b[3;7H");
                screen.attr = attr;
                // Differs from attr in the three background bits, 0x6E against 0x1E, so a short
                // cut that updates only one of the two is noticed.
                screen.asked_attr = static_cast<std::uint8_t>(attr ^ 0x70);
                ansi_state.ansi_fore = attr & 7;
                ansi_state.bold = (attr & 8) != 0;
                ansi_state.blink = (attr & 0x80) != 0;
                // Glyphs after it, so that the whole text is long enough for every short cut.
                const std::string all = text + std::string(16, ' ');
                if (!by_byte) return ansi_write(all);
                for (const char c : all)
                    ansi_write(std::string_view(&c, 1));
            };
            from("\x1b[;" + sequence + "m", false);
            const std::vector<int> general = colours();
            from("\x1b[" + sequence + "m", false);
            EXPECT_EQ(colours(), general) << sequence << " from " << int{attr};
            from("\x1b[" + sequence + "m", true);
            EXPECT_EQ(colours(), general) << sequence << " from " << int{attr} << ", by byte";
        }
}

}  // namespace
