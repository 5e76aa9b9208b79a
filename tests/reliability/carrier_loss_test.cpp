// The caller hangs up at every kind of wait: the door ends with exit code 0, the sysop's
// terminal is as it was, and the game files are as they were, or as the last completed save left
// them (the top ten after the caller quit, before the score screens' pauses).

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
    int occurrence = 1;          // hang up at the n-th time the door waits there
    bool top_ten_saved = false;  // the caller quit: the top ten has been written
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
    {Wait::any_key, {.games = 0}, 1, true},  // the high-score screen
    {Wait::any_key, {.games = 0}, 2, true},  // the limit busters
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
        EXPECT_EQ(dir_.entries(), entries);
        EXPECT_EQ(dir_.read("TAMBLE.USR"), players);
        EXPECT_EQ(dir_.read("TAMBLE.WIN"), winners);
        EXPECT_EQ(dir_.read("TAMBLE.TIM"), month);
        if (row.top_ten_saved) {
            TopTenList saved;
            EXPECT_EQ(parse_top_ten(dir_.read("TOP10.DAT"), saved), 0);
            EXPECT_EQ(saved[1].name, "John Smith");
            EXPECT_EQ(saved[1].amount, 500);
            dir_.write("TOP10.DAT", top_ten);
        } else {
            EXPECT_EQ(dir_.read("TOP10.DAT"), top_ten);
        }
    }
}

// The sysop starts a chat (ALT-C on the console) at the menu, and the caller hangs up in it.
TEST_F(CarrierLoss, InAChatTheDoorEndsWithZeroAndTheSysopsTerminalRestored) {
    const std::vector<std::string> entries = dir_.entries();
    const std::string top_ten = dir_.read("TOP10.DAT"), players = dir_.read("TAMBLE.USR");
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
    EXPECT_EQ(dir_.read("TOP10.DAT"), top_ten);
    EXPECT_EQ(dir_.read("TAMBLE.USR"), players);
}

}  // namespace
