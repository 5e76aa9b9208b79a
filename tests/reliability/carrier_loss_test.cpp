// The caller hangs up at every kind of wait: the door ends with exit code 0, the sysop's
// terminal is as it was, and the session is recorded as a quit records it, silently: the plays
// in the player file and the bankroll last shown in the top ten. Nothing else is written.

#include <gtest/gtest.h>

#include "game/game_file_format.h"
#include "tests/reliability/scripted_caller.h"

namespace {

// Sixty numbered lines: the page prompt comes after the 23rd and the 46th.
std::string long_instructions() {
    std::string text;
    for (int line = 1; line <= 60; ++line)
        text += "Instruction line " + std::to_string(line) + "\r\n";
    return text;
}

struct HangUp {
    Wait wait;
    PlayPlan plan;
    int occurrence = 1;  // hang up at the n-th time the door waits there
};

const HangUp HANG_UPS[] = {
    {Wait::instructions_question, {}},
    {Wait::page_prompt, {.instructions = true}},
    {Wait::any_key, {.instructions = true}},
    {Wait::menu, {}},
    {Wait::bet_line, {}},
    {Wait::guess_key, {}},
    {Wait::bet_line, {}, 3},
    {Wait::bonus_key, {.until_bonus = true}},
    {Wait::any_key, {.games = 0}, 1},  // the high-score screen, the top ten saved
    {Wait::any_key, {.games = 0}, 2},  // the limit busters
};

class CarrierLoss : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.remote_setup();
        dir_.write("TAMBLE.CFG", settings_file(500, 30));
        dir_.write("TAMBLE1.DOC", long_instructions());
        dir_.write("TAMBLE.TIM", "3\r\n");
        dir_.write("TAMBLE.USR", format_players(default_players()));
        dir_.write("TOP10.DAT", format_top_ten(default_top_ten()));
        dir_.write("TAMBLE.WIN", format_winners(default_winners(" N/A")));
    }
    // John Smith, alone, in both files: `plays` games today, `bankroll` in the top ten.
    void expect_recorded(int plays, std::int32_t bankroll) {
        PlayerList players;
        ASSERT_EQ(parse_players(dir_.read("TAMBLE.USR"), players), 0);
        EXPECT_EQ(players[1].name, "John Smith");
        EXPECT_EQ(players[1].weekday, 6);
        EXPECT_EQ(players[1].day, 7);
        EXPECT_EQ(players[1].plays, plays);
        EXPECT_EQ(players[2].name, " ");
        TopTenList top_ten;
        ASSERT_EQ(parse_top_ten(dir_.read("TOP10.DAT"), top_ten), 0);
        EXPECT_EQ(top_ten[1].name, "John Smith");
        EXPECT_EQ(top_ten[1].amount, bankroll);
        EXPECT_EQ(top_ten[2].name, "No One");
    }
    DoorDirectory dir_;
};

TEST_F(CarrierLoss, AtEveryKindOfWaitTheDoorEndsWithZeroAndTheFilesWhole) {
    for (const HangUp& row : HANG_UPS) {
        SCOPED_TRACE(std::string(wait_name(row.wait)) + " #" + std::to_string(row.occurrence));
        const std::vector<std::string> entries = dir_.entries();
        const std::string players = dir_.read("TAMBLE.USR"), top_ten = dir_.read("TOP10.DAT"),
                          winners = dir_.read("TAMBLE.WIN"), month = dir_.read("TAMBLE.TIM");
        DoorOptions options;
        options.console = true;
        DoorProcess door(dir_, options);
        ScriptedCaller caller(door, row.plan);
        for (int seen = 0; seen < row.occurrence;) {
            ASSERT_TRUE(caller.play_until(row.wait))
                << "the door never waited there; exit " << door.wait_exit(1s) << ", sent:\n"
                << door.output();
            if (++seen < row.occurrence) caller.answer(row.wait);
        }
        door.hang_up();
        EXPECT_EQ(door.wait_exit(), 0);
        EXPECT_TRUE(same_terminal_settings(door.console_settings(), door.console_settings_before()))
            << "the sysop's terminal was not restored";
        // Before any panel the bankroll is the starting cash.
        const std::int32_t shown = last_bankroll_shown(door.output());
        expect_recorded(caller.plan().games_started, shown < 0 ? 500 : shown);
        EXPECT_EQ(dir_.entries(), entries);
        EXPECT_EQ(dir_.read("TAMBLE.WIN"), winners);
        EXPECT_EQ(dir_.read("TAMBLE.TIM"), month);
        dir_.write("TAMBLE.USR", players);
        dir_.write("TOP10.DAT", top_ten);
    }
}

// The sysop starts a chat (ALT-C on the console) at the menu, and the caller hangs up in it.
TEST_F(CarrierLoss, InAChatTheDoorEndsWithZeroAndTheSysopsTerminalRestored) {
    const std::vector<std::string> entries = dir_.entries();
    DoorOptions options;
    options.console = true;
    DoorProcess door(dir_, options);
    ScriptedCaller caller(door, {});
    ASSERT_TRUE(caller.play_until(Wait::menu));
    door.sysop_types(
        "\x1b"
        "c");
    ASSERT_TRUE(door.wait_for("Chat mode enabled. ESC exits.")) << door.output();
    door.type("hello from the caller");
    ASSERT_TRUE(door.wait_for("hello from the caller"));
    door.hang_up();
    EXPECT_EQ(door.wait_exit(), 0);
    EXPECT_TRUE(same_terminal_settings(door.console_settings(), door.console_settings_before()));
    EXPECT_EQ(dir_.entries(), entries);
    expect_recorded(0, 500);
}

}  // namespace
