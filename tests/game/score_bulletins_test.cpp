// The score bulletins: a known top ten and limit busters against golden files
// (tests/fixtures/bulletins/, whose ANSI screens `make art-preview` renders), the bulletins kept
// up by every change of the scores while BULLETINS names a directory, and a directory that cannot
// take them.

#include "game/score_bulletins.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "door/door_info.h"
#include "game/game_files.h"
#include "game/score_screens.h"
#include "tests/game/game_fixture.h"
#include "tests/support/test_paths.h"
#include "tests/support/whole_file.h"

namespace {

namespace fs = std::filesystem;

fs::path golden_dir() {
    return source_dir() / "tests" / "fixtures" / "bulletins";
}

// Names a caller can have: markup and quotes, CP437 letters, a control code, the longest.
TopTenList known_top_ten() {
    TopTenList top_ten = default_top_ten();
    const TopTenEntry entries[] = {
        {"Mary-ann O'neil", 1'000'000'000},
        {"John <b>Smith</b> & \"Co\"", 52'300},
        {"Jos\x82 Mu\xa4oz", 7'250},
        {"Bell\x07 Ringer", 1'250},
        {"Abcdefghijklmnopqrstuvwxyzabcd", 500},
        {"Broke Bob", -25},
    };
    std::size_t i = 1;
    for (const TopTenEntry& entry : entries)
        top_ten[i++] = entry;
    return top_ten;
}

WinnerList known_winners() {
    WinnerList winners = default_winners(" N/A");
    winners[1] = {"Newest <Buster>", 1'000'000'050, "3-7-2026"};
    winners[2] = {"Jos\x82 Mu\xa4oz", 1'234'567'890, "12-31-2025"};
    return winners;
}

// Compares with the golden file; TAMBLE_UPDATE_GOLDEN=1 writes it anew instead, for a change of
// look made on purpose.
void expect_golden(const std::string& name, const std::string& contents) {
    SCOPED_TRACE(name);
    const fs::path path = golden_dir() / name;
    if (std::getenv("TAMBLE_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
    }
    EXPECT_EQ(contents, read_whole_file(path));
}

TEST(ScoreBulletins, KnownScoresMatchTheGoldenFiles) {
    const TopTenList top_ten = known_top_ten();
    const WinnerList winners = known_winners();
    const std::string title = top_ten_title(3, 2026);
    EXPECT_EQ(title, "for March 2026");
    const std::string frame = read_whole_file(source_dir() / "data" / "TAMBHIGH.ANS");
    ASSERT_FALSE(frame.empty());
    expect_golden("TOP10.ANS", top_ten_bulletin_ansi(top_ten, title, frame));
    expect_golden("TOP10.ASC", top_ten_bulletin_ascii(top_ten, title));
    expect_golden("TOP10.HTM", top_ten_bulletin_html(top_ten, title));
    expect_golden("BUSTERS.ANS", limit_busters_bulletin_ansi(winners));
    expect_golden("BUSTERS.ASC", limit_busters_bulletin_ascii(winners));
    expect_golden("BUSTERS.HTM", limit_busters_bulletin_html(winners));
}

TEST(ScoreBulletins, WhatEachKindMayHold) {
    const TopTenList top_ten = known_top_ten();
    const WinnerList winners = known_winners();
    for (const std::string& ansi : {top_ten_bulletin_ansi(top_ten, "for March 2026", ""),
                                    limit_busters_bulletin_ansi(winners)}) {
        // One screen of CP437 and ANSI, ending with ^Z: no control code but the sequences', and
        // none of the glyphs an 8-bit terminal takes as a control (130 is one), though the
        // others stay.
        EXPECT_EQ(ansi.back(), '\x1a');
        EXPECT_EQ(ansi.find('\x07'), std::string::npos);
        EXPECT_EQ(ansi.find('\n'), std::string::npos);
        EXPECT_NE(ansi.find("Jos? Mu\xa4oz"), std::string::npos);
        for (char c : ansi) {
            const auto byte = static_cast<unsigned char>(c);
            EXPECT_FALSE(byte >= 128 && byte < 160) << int(byte);
        }
    }
    for (const std::string& text : {top_ten_bulletin_ascii(top_ten, "for March 2026"),
                                    limit_busters_bulletin_ascii(winners)}) {
        for (char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            EXPECT_TRUE((byte >= 32 && byte < 127) || c == '\r' || c == '\n') << int(byte);
        }
        EXPECT_NE(text.find("Jos? Mu?oz"), std::string::npos);
    }
    for (const std::string& page :
         {top_ten_bulletin_html(top_ten, "for March 2026"), limit_busters_bulletin_html(winners)}) {
        EXPECT_EQ(page.find("<b>"), std::string::npos);
        EXPECT_EQ(page.find("<Buster>"), std::string::npos);
        EXPECT_NE(page.find("Jos\xc3\xa9 Mu\xc3\xb1oz"), std::string::npos);  // as UTF-8
    }
}

class BulletinUpkeep : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        start_player("Jane Player");
        write_file("TOP10.DAT", format_top_ten(default_top_ten()));
        write_file("TAMBLE.WIN", format_winners(default_winners(" N/A")));
    }
};

TEST_F(BulletinUpkeep, EveryChangeOfTheScoresRewritesThem) {
    fs::create_directory(dir + "/bulletins");
    door_info.bulletin_dir = dir + "/bulletins";
    session.bankroll = 4'321;
    save_top_ten();
    EXPECT_NE(read_file("bulletins/TOP10.ASC").find("Jane Player"), std::string::npos);
    EXPECT_NE(read_file("bulletins/TOP10.HTM").find("4,321"), std::string::npos);
    EXPECT_EQ(read_file("bulletins/TOP10.ANS").back(), '\x1a');
    EXPECT_FALSE(fs::exists(dir + "/bulletins/BUSTERS.ASC"));
    session.bankroll = 1'000'000'000;
    save_winners();
    EXPECT_NE(read_file("bulletins/BUSTERS.ASC").find("Jane Player"), std::string::npos);
    // A hang-up records the bankroll silently, and the bulletins follow.
    session.player_name = "Hung Up";
    session.bankroll = 777;
    record_session_silently(true);
    EXPECT_NE(read_file("bulletins/TOP10.ASC").find("Hung Up"), std::string::npos);
    // Nothing but the six files: no temporary file stays behind.
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(dir + "/bulletins")) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 6);
}

TEST_F(BulletinUpkeep, OffWithoutADirectoryAndAFailureOnlyLogged) {
    session.bankroll = 900;
    save_top_ten();  // BULLETINS not named: nothing written anywhere
    EXPECT_FALSE(fs::exists(dir + "/TOP10.ASC"));
    door_info.bulletin_dir = dir + "/nowhere";
    testing::internal::CaptureStderr();
    save_top_ten();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "tamble: cannot write the score bulletin " + dir +
                        "/nowhere/TOP10.ANS: No such file or directory\n");
    // The score itself is recorded.
    EXPECT_NE(read_file("TOP10.DAT").find("Jane Player"), std::string::npos);
}

}  // namespace
