// What each terminal profile makes of the title screen and the board, byte for byte, against
// golden streams (tests/fixtures/profiles/). The cp437 stream is the door's own, unchanged.
// TAMBLE_WRITE_GOLDEN=1 writes the streams instead, for a deliberate change of the screens.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "door/display_file.h"
#include "game/board.h"
#include "game_fixture.h"
#include "platform/terminal_profile.h"
#include "tests/support/test_paths.h"
#include "tests/support/whole_file.h"

namespace {

class ProfileStreams : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        for (const char* name : {"TBLOGO.ANS", "TBBOARD.ANS"})
            write_file(name, read_whole_file(source_dir() / "data" / name));
        start_player();
        terminal.door_name = "Tamble v1.7";
    }
    // Compares each profile's stream of the door's bytes with its golden file.
    void check(std::string_view screen, const std::string& door_bytes) {
        const std::filesystem::path golden = source_dir() / "tests" / "fixtures" / "profiles";
        for (TerminalProfile profile : {TerminalProfile::cp437, TerminalProfile::vt,
                                        TerminalProfile::utf8, TerminalProfile::ascii}) {
            ProfileEncoder encoder(profile);
            std::string stream;
            encoder.encode(door_bytes, stream);
            const std::filesystem::path file =
                golden / (std::string(screen) + "." + std::string(terminal_profile_word(profile)));
            if (const char* write = std::getenv("TAMBLE_WRITE_GOLDEN"); write && *write == '1') {
                std::ofstream(file, std::ios::binary) << stream;
                continue;
            }
            EXPECT_EQ(stream, read_whole_file(file)) << file;
        }
    }
};

TEST_F(ProfileStreams, TitleScreen) {
    door_clear_screen();
    door_show_file("TBLOGO.ANS");
    const std::string sent = take_sent();
    ASSERT_GT(sent.size(), 1000u);
    check("title", sent);
}

TEST_F(ProfileStreams, BoardWithTheFirstCard) {
    inject_cards({9});
    session.card_column = 20;
    session.card_row = 12;
    draw_board();
    deal_card();
    const std::string sent = take_sent();
    ASSERT_GT(sent.size(), 1000u);
    check("board", sent);
}

}  // namespace
