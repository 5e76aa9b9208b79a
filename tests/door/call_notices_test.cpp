// The notices of the key wait: a time-left notice covers the bottom row of the text area and is
// taken down with the cells it covered; the inactivity time-out counts only the caller's keys.

#include "door/call_notices.h"

#include <gtest/gtest.h>

#include <array>

#include "door/session_end.h"
#include "tests/door/watchdog_fixture.h"

namespace {

class CallNoticesTest : public WatchdogTest {
  protected:
    void SetUp() override {
        WatchdogTest::SetUp();
        remote_caller();
        door_info.time_warnings = true;
        call_notices_reset();
    }
};

TEST_F(CallNoticesTest, ATimeNoticeIsTakenDownWithTheCellsItCovered) {
    door_goto(1, 24);
    door_fore(10);
    door_back(1);
    door_write("What stood on the last row of the text area, in green on blue");
    door_fore(7);
    door_back(0);
    door_goto(12, 18);
    std::array<ScreenCell, 79> before{};
    for (int c = 1; c <= 79; ++c)
        before[static_cast<std::size_t>(c - 1)] = screen_cell(c, 24);
    fake_port.sent.clear();

    advance_minutes(27);  // 3 minutes left
    call_notices_check();
    EXPECT_EQ(fake_port.sent,
              "\x1b[24;1f\x1b[1;33m\x1b[41m *** 3 minutes left in the door *** \x1b[0;37m\x1b[40m"
              "\x1b[18;12f");
    EXPECT_EQ(screen_row_text(24).substr(0, 36), " *** 3 minutes left in the door *** ");
    call_notices_check();  // said once
    EXPECT_EQ(fake_port.sent.find("left", fake_port.sent.find("left") + 4), std::string::npos);

    fake_port.sent.clear();
    call_notices_take_down();
    for (int c = 1; c <= 79; ++c)
        EXPECT_EQ(screen_cell(c, 24), before[static_cast<std::size_t>(c - 1)]) << c;
    EXPECT_TRUE(fake_port.sent.starts_with("\x1b[24;1f\x1b[1;32m\x1b[44mWhat stood"));
    EXPECT_TRUE(fake_port.sent.ends_with("\x1b[0;37m\x1b[40m\x1b[18;12f"));
    EXPECT_EQ(screen_where_x(), 12);
    EXPECT_EQ(screen_where_y(), 18);
}

// The caller gets back the colours they had under the notice, whether the local screen shows
// colours or keeps its own (MONO).
class CallNoticesColours : public CallNoticesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CallNoticesColours, TheCoveredCellsComeBackInTheCallersColours) {
    door_info.local_color = GetParam();
    door_goto(1, 24);
    door_fore(10);
    door_back(1);
    door_write("green on blue ");
    door_fore(14);
    door_back(4);
    door_write("yellow on red");
    door_fore(7);
    door_back(0);
    door_goto(12, 18);
    advance_minutes(27);  // 3 minutes left
    call_notices_check();
    fake_port.sent.clear();
    call_notices_take_down();
    EXPECT_EQ(fake_port.sent,
              "\x1b[24;1f\x1b[1;32m\x1b[44mgreen on blue \x1b[1;33m\x1b[41myellow on red"
              "\x1b[0;37m\x1b[40m         \x1b[0;37m\x1b[40m\x1b[18;12f");
}

INSTANTIATE_TEST_SUITE_P(LocalColour, CallNoticesColours, ::testing::Bool(),
                         [](const auto& row) { return row.param ? "Colour" : "Mono"; });

TEST_F(CallNoticesTest, WithTimeWarningsOffNothingIsSaid) {
    door_info.time_warnings = false;
    advance_minutes(28);
    call_notices_check();
    EXPECT_EQ(fake_port.sent, "");
}

TEST_F(CallNoticesTest, TheSysopsKeysDoNotKeepAnIdleCallerIn) {
    door_info.idle_minutes = 2;
    advance_minutes(1);
    call_notices_check();
    EXPECT_TRUE(fake_port.sent.starts_with("\a\x1b[24;1f"));
    EXPECT_NE(fake_port.sent.find("Are you still there?"), std::string::npos);
    keyboard_push_text("s");  // the sysop types at the console
    EXPECT_EQ(door_wait_key(), 's');
    advance_minutes(1);
    fake_port.sent.clear();
    EXPECT_EQ(run_to_end([] { call_notices_check(); }), 0);
    EXPECT_NE(fake_port.sent.find("(*** Inactivity time-out ***)"), std::string::npos);
    EXPECT_EQ(session_end(), SessionEnd::idle_time_out);
    EXPECT_TRUE(session_ended_as_hang_up());
}

TEST_F(CallNoticesTest, TheCallersKeyStartsTheCountAgain) {
    door_info.idle_minutes = 2;
    advance_minutes(1, 30);
    fake_port.incoming = "k";
    EXPECT_EQ(door_wait_key(), 'k');
    advance_minutes(1);
    call_notices_check();  // 1 minute since the key: warned, not ended
    EXPECT_NE(fake_port.sent.find("Are you still there?"), std::string::npos);
}

// The sysop's chat, shell and help box hold the caller: the count starts again after them.
TEST_F(CallNoticesTest, TheSysopsChatIsNoIdleTimeOfTheCaller) {
    door_info.idle_minutes = 2;
    advance_minutes(1, 50);
    keyboard_push_text("hello\x1b");
    door_chat();
    advance_minutes(1);
    fake_port.sent.clear();
    call_notices_check();  // a minute after the chat: warned, not ended
    EXPECT_NE(fake_port.sent.find("Are you still there?"), std::string::npos);
    EXPECT_EQ(session_end(), SessionEnd::unknown);
}

}  // namespace
