// The door's whole screens against golden pictures (tests/fixtures/screens/): the text and the
// colours of every cell, on the sysop's local screen and on the caller's terminal for each
// profile. The cp437 caller is played by the door's own interpreter into a screen of the test's
// (a PC terminal takes the form feed as a clear, which no emulator of today's terminals does);
// the vt, utf8 and ascii callers by libvterm (whose 8-bit set drops the top bit, so the vt
// picture shows the PC's high bytes by their low halves). TAMBLE_WRITE_GOLDEN=1 writes the pictures
// instead, for a deliberate change of the screens.

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "door/ansi.h"
#include "door/display_file.h"
#include "door/sysop_tools.h"
#include "game/board.h"
#include "game/bonus_round.h"
#include "game/score_screens.h"
#include "game_fixture.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/control_sequences.h"
#include "platform/cp437.h"
#include "platform/terminal_profile.h"
#include "tests/support/test_paths.h"
#include "tests/support/whole_file.h"

namespace {

constexpr int ROWS = 25;

// One picture: the rows' text (trailing blanks dropped), then each row's colours as two hex
// digits a cell (background and blink, foreground).
struct Picture {
    std::string text;
    std::string colours;
    void add_row(const std::string& row_text, const std::string& row_colours) {
        text += row_text.substr(0, row_text.find_last_not_of(' ') + 1) + "\n";
        colours += row_colours + "\n";
    }
    std::string whole(const std::string& title) const {
        return "== " + title + "\n" + text + "-- colours\n" + colours;
    }
};

std::string hex(std::uint8_t attr) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", attr);
    return digits;
}

Picture picture_of(const TextScreen& shown) {
    Picture picture;
    for (int row = 1; row <= ROWS; ++row) {
        std::string text, colours;
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            const ScreenCell& cell = screen_cell(shown, column, row);
            utf8_append(text, cp437_to_unicode(cell.ch));
            colours += hex(cell.attr);
        }
        picture.add_row(text, colours);
    }
    return picture;
}

// A PC attribute for a libvterm cell: its indexed colours in PC order, bold as the bright half.
std::uint8_t attr_of(const VTermScreenCell& cell) {
    const auto colour = [](const VTermColor& c, int otherwise) {
        if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c) ||
            !VTERM_COLOR_IS_INDEXED(&c))
            return otherwise;
        return pc_colour_of_hue(c.indexed.idx) | (c.indexed.idx & 8);
    };
    int fore = colour(cell.fg, 7);
    if (cell.attrs.bold) fore |= 8;
    const int back = colour(cell.bg, 0) & 7;
    return static_cast<std::uint8_t>(back << 4 | fore | (cell.attrs.blink ? 0x80 : 0));
}

Picture picture_through_vterm(const std::string& bytes, bool utf8) {
    VTerm* vt = vterm_new(ROWS, SCREEN_COLUMNS);
    vterm_set_utf8(vt, utf8 ? 1 : 0);
    VTermScreen* vscreen = vterm_obtain_screen(vt);
    vterm_screen_reset(vscreen, 1);
    vterm_input_write(vt, bytes.data(), bytes.size());
    Picture picture;
    for (int row = 0; row < ROWS; ++row) {
        std::string text, colours;
        for (int column = 0; column < SCREEN_COLUMNS; ++column) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(vscreen, VTermPos{row, column}, &cell);
            utf8_append(text, cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]));
            colours += hex(attr_of(cell));
        }
        picture.add_row(text, colours);
    }
    vterm_free(vt);
    return picture;
}

class WholeScreens : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        for (const char* name : {"TBLOGO.ANS", "TBBOARD.ANS", "TBBONUS.ANS", "TAMBHIGH.ANS"})
            write_file(name, read_whole_file(source_dir() / "data" / name));
        start_player();
        terminal.door_name = "Tamble v1.7";
    }

    // Draws a screen and compares every picture of it with the golden file `name`.
    void check(const std::string& name, const std::function<void()>& draw) {
        take_sent();
        const int ended = run_to_end(draw);
        ASSERT_EQ(ended, -1) << "the program ended while drawing, after: " << fake_port.sent;
        fake_port.on_poll = nullptr;
        const std::string sent = take_sent();
        std::string all = picture_of(screen).whole("local screen");
        TextScreen caller_screen;
        screen_reset(caller_screen);
        AnsiState caller_state;
        ansi_write_to(caller_screen, caller_state, sent);
        all += picture_of(caller_screen).whole("caller, cp437");
        for (const TerminalProfile profile :
             {TerminalProfile::vt, TerminalProfile::utf8, TerminalProfile::ascii}) {
            ProfileEncoder encoder(profile);
            std::string stream;
            encoder.encode(sent, stream);
            all += picture_through_vterm(stream, profile == TerminalProfile::utf8)
                       .whole("caller, " + std::string(terminal_profile_word(profile)));
        }
        const std::filesystem::path golden =
            source_dir() / "tests" / "fixtures" / "screens" / (name + ".txt");
        if (const char* write = std::getenv("TAMBLE_WRITE_GOLDEN"); write && *write == '1') {
            std::ofstream(golden, std::ios::binary) << all;
            return;
        }
        const std::string expected = read_whole_file(golden);
        EXPECT_EQ(all, expected) << golden;
    }
};

TEST_F(WholeScreens, Title) {
    check("title", [] {
        door_clear_screen();
        door_show_file("TBLOGO.ANS");
    });
}

TEST_F(WholeScreens, BoardWithTheFirstCard) {
    check("board", [] {
        inject_cards({9});
        session.card_column = 20;
        session.card_row = 12;
        draw_board();
        deal_card();
    });
}

TEST_F(WholeScreens, BonusBoard) {
    check("bonus_board", [] {
        inject_cards({4});
        draw_bonus_board();
    });
}

// The caller's keys once `prompt` was sent (a key before it would stop the screen file).
void answer_after(const std::string& prompt, const std::string& keys) {
    fake_port.on_poll = [prompt, keys, answered = false]() mutable {
        if (answered || fake_port.sent.find(prompt) == std::string::npos) return;
        answered = true;
        fake_port.incoming += keys;
    };
}

TEST_F(WholeScreens, HighScores) {
    session.top_ten[1] = {"John Smith", 1234567};
    session.top_ten[2] = {"Ann Lee", 98000};
    answer_after("to Continue:", " ");
    check("high_scores", [] { show_high_scores(); });
}

// The box is the sysop's alone: the caller's side keeps the board.
TEST_F(WholeScreens, HelpBoxOverTheBoard) {
    check("help_box", [] {
        draw_board();
        draw_hotkey_help();
    });
}

// The sysop types first, the caller answers (a key of both sides at once drops the caller's).
TEST_F(WholeScreens, Chat) {
    keyboard_push_text("Hello from the sysop");
    answer_after("the sysop", "Hi, sysop!\x1b");
    check("chat", [] {
        door_clear_screen();
        door_chat();
    });
}

}  // namespace
