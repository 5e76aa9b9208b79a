/*
 * Checks the player's side of a session: amounts as text, the player's name built from the logon,
 * the message bar and prompt, and the way from start-up through the menu to the farewell. The
 * fixture tests prepare the shared globals (door_info, session, terminal), call one game function,
 * then read the bytes sent to the fake port, the cells of the local screen or the session's
 * fields. Functions that end the program go through run_to_end, which hands back the exit code, so
 * keys must be queued before the call.
 */
#include <gtest/gtest.h>

#include <climits>

#include "door/door_info.h"
#include "door/terminal.h"
#include "game/message_bar.h"
#include "game/session.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "tests/support/fake_port.h"
#include "tests/support/test_env.h"

namespace {

class SessionTest : public DoorTest {
  protected:
    // The session is a global, so it is reset here lest a name or bankroll from an earlier test
    // carry over.
    void SetUp() override {
        DoorTest::SetUp();
        session_reset();
        write_file("TAMBLE.CTL", "");  // door_start reads it: the defaults, a Local logon
    }
};

TEST(FormatAmountTest, CommasEveryThreeDigits) {
    // INT32_MIN has no positive counterpart in 32 bits, so negating it as an int32 would overflow;
    // -999 shows that the sign does not count as a digit and draws no comma.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {123456, "123,456"},
        {-12345, "-12,345"},
        {-999, "-999"},
        {1000000000, "1,000,000,000"},
        {INT32_MAX, "2,147,483,647"},
        {INT32_MIN, "-2,147,483,648"},
    };
    for (const auto& [amount, text] : cases)
        EXPECT_EQ(format_amount(amount), text) << amount;
}

TEST_F(SessionTest, PlayerNames) {
    struct Case {
        const char* first;
        const char* last;
        const char* name;
    };
    // Names stop at 30 characters, the joining space included: "Bob " takes 4 and leaves 26 for
    // the surname, while a first name of 34 letters leaves it no room. The first letter of each
    // part keeps its case and the rest are lowered, also after a hyphen or apostrophe. An empty
    // surname still leaves the space.
    const Case cases[] = {
        {"JOHN", "SMITH", "John Smith"},
        {"JOHN", "", "John "},
        {"MARY-ANN", "O'NEIL", "Mary-ann O'neil"},
        {"jOHN", "", "john "},
        // Control characters would break the files' line layout or reach other terminals.
        {"EVIL\r\nNAME", "\x1b[2J", ".[2j"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGH", "X", "Abcdefghijklmnopqrstuvwxyzabcd"},
        {"BOB", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGH", "Bob Abcdefghijklmnopqrstuvwxyz"},
    };
    for (const Case& c : cases) {
        door_info.user_first_name = c.first;
        door_info.user_last_name = c.last;
        make_player_name();
        // CR and LF become one dot each, so the length is kept; this row's name field holds just
        // the surname's part.
        if (std::string(c.first).starts_with("EVIL")) {
            EXPECT_EQ(session.player_name, "Evil..name .[2j");
        } else {
            EXPECT_EQ(session.player_name, c.name) << c.first << " " << c.last;
        }
    }
}

TEST_F(SessionTest, TheMessageLineIsABlueBarOf71Columns) {
    remote_caller();
    clear_message_line();
    EXPECT_EQ(fake_port.sent, "\x1b[18;1f\x1b[44m" + std::string(71, ' ') + "\r\n\x1b[40m");
    // The high four bits of an attribute are the background, where 1 is blue; column 72 proves the
    // bar stops at 71.
    EXPECT_EQ(screen_cell(1, 18).attr >> 4, 1);
    EXPECT_EQ(screen_cell(71, 18).attr >> 4, 1);
    EXPECT_EQ(screen_cell(72, 18).attr >> 4, 0);
}

TEST_F(SessionTest, PressAnyKeyPrompt) {
    remote_caller();
    fake_port.incoming = "z";
    press_any_key();
    EXPECT_EQ(fake_port.sent, "\r\n\x1b[1;37mPress [\x1b[1;34mANY KEY\x1b[1;37m] to Continue:");
    EXPECT_TRUE(fake_port.incoming.empty());
}

TEST_F(SessionTest, StartUpIdentifiesThePlayerAndReachesTheMenu) {
    set_params({"/L"});
    write_file("TAMBLE.CFG", "500\r\n10\r\n10\r\n20\r\n30\r\n40\r\n50\r\n60\r\n");
    keyboard_push_text("\rn");  // the local logon's name, then no instructions
    // At the menu no key is left, and without a console none can come: the run ends there.
    EXPECT_EQ(run_to_end(run_game), 10);
    EXPECT_EQ(session.player_name, "Jorva Melke");
    EXPECT_EQ(terminal.door_name, "Tamble v1.7");
    EXPECT_FALSE(terminal.more_enabled);
}

TEST_F(SessionTest, TheMenuLineStandsOnRow18InItsColours) {
    EXPECT_EQ(run_to_end(main_menu), TEST_WAIT_EXHAUSTED);
    EXPECT_EQ(screen_row_text(18).substr(0, 50),
              "[P]lay Game, [S]cores, [I]nstructions, or [Q]uit: ");
    struct Cell {
        int column;
        int fore;
    };
    for (const Cell c : {Cell{1, 11}, Cell{2, 15}, Cell{3, 11}, Cell{15, 15}, Cell{25, 15},
                         Cell{44, 15}, Cell{45, 11}, Cell{50, 11}}) {
        EXPECT_EQ(screen_cell(c.column, 18).attr & 0x0F, c.fore) << "column " << c.column;
        EXPECT_EQ(screen_cell(c.column, 18).attr >> 4, 1) << "column " << c.column;
    }
}

TEST_F(SessionTest, QuitShowsTheFarewellAndEndsWithZero) {
    write_file("TAMBLE.TIM", "3\r\n");
    terminal.more_enabled = false;  // as run_game leaves it for the whole session
    keyboard_push_text("q  ");      // quit, then a key for each score screen
    EXPECT_EQ(run_to_end(main_menu), 0);
    EXPECT_EQ(screen_row_text(1).substr(0, 29), "Thank you for playing Tamble!");
    EXPECT_EQ(screen_row_text(6).substr(0, 21), "Returning To BBS. . .");
}

TEST_F(SessionTest, NoParameterIsRefused) {
    set_params({});
    // A normal quit also ends with 0, so the empty name is what shows that the player was never
    // identified.
    EXPECT_EQ(run_to_end(run_game), 0);
    // The refusal is the last thing before the door's shutdown clears the screen.
    EXPECT_EQ(session.player_name, "");
}

}  // namespace
