/*
 * Drives door_wait_key, which serves the caller's port and the sysop's keyboard at once. The tests
 * check which side wins, which local keys are used up as hot keys or time changes, and when the
 * wait ends the program instead of returning: carrier lost, hang-up signal or time used up.
 * Counters stand in for the hot-key actions, so no real chat or shell starts, and waits that must
 * not return go through run_to_end.
 */
#include <csignal>

#include "platform/process.h"
#include "tests/door/watchdog_fixture.h"

namespace {

// Every hot-key slot counts its runs, so a test sees any action that fires.
std::array<int, 26> runs{};
// An action takes no argument and so cannot be told its slot; a separate function for each slot
// carries the number in its template argument.
template <std::size_t Slot>
void count_run() {
    ++runs[Slot];
}
// The slot must be known at compile time, so the table is filled by expanding a pack rather than
// by a loop.
template <std::size_t... Slots>
void install_counters(std::index_sequence<Slots...>) {
    ((HOTKEYS[Slots].action = count_run<Slots>), ...);
}

int total_runs() {
    int total = 0;
    for (int n : runs)
        total += n;
    return total;
}

bool chain_ran = false;
void record_chain() {
    chain_ran = true;
}

class WaitKeyTest : public WatchdogTest {
  protected:
    void SetUp() override {
        WatchdogTest::SetUp();
        // The counters are global and would carry over from the test before.
        runs = {};
        install_counters(std::make_index_sequence<26>{});
    }
};

TEST_F(WaitKeyTest, DeliversTheCallersByte) {
    remote_caller();
    fake_port.incoming = "a";
    EXPECT_EQ(door_wait_key(), 'a');
    EXPECT_TRUE(terminal.last_key_remote);
}

TEST_F(WaitKeyTest, ALocalKeyReplacesTheCallersByte) {
    remote_caller();
    fake_port.incoming = "a";
    keyboard_push_text("b");
    EXPECT_EQ(door_wait_key(), 'b');
    EXPECT_FALSE(terminal.last_key_remote);
    EXPECT_EQ(fake_port.incoming, "");  // taken and lost
}

TEST_F(WaitKeyTest, LocalModeNeverAsksThePort) {
    fake_port.incoming = "a";
    // Had the wait looked at the port, the lost carrier would have ended the program before k was
    // returned.
    fake_port.carrier = false;
    keyboard_push_text("k");
    EXPECT_EQ(door_wait_key(), 'k');
    EXPECT_EQ(fake_port.incoming, "a");
}

TEST_F(WaitKeyTest, CarrierLossEndsTheProgramWithTwoLocalLines) {
    remote_caller();
    set_exit_proc(record_chain);
    // No fixture clears this flag, so the test does it before the run that should set it.
    chain_ran = false;
    fake_port.carrier = false;
    // A byte already waiting does not put off the end: the lost carrier wins over it.
    fake_port.incoming = "a";
    EXPECT_EQ(run_to_end([] { door_wait_key(); }), 0);
    EXPECT_TRUE(chain_ran);
    EXPECT_TRUE(screen_shows("Carrier Dropped, returning to BBS."));
    EXPECT_EQ(fake_port.sent, "");
}

TEST_F(WaitKeyTest, AHangUpSignalIsACarrierLoss) {
    for (bool claimed : {true, false}) {
        SCOPED_TRACE(claimed ? "claimed by the line" : "not claimed");
        // Without both resets the second pass could succeed on the first one's signal or on its
        // message still on the screen.
        process_reset();
        screen_reset();
        remote_caller();
        process_claim_hangup(claimed);
        process_raise_for_test(SIGHUP);
        EXPECT_EQ(run_to_end([] { door_wait_key(); }), 0);
        EXPECT_TRUE(screen_shows("Carrier Dropped, returning to BBS."));
    }
    process_reset();
}

TEST_F(WaitKeyTest, TheCallersBytesNeverTriggerSysopKeys) {
    remote_caller();
    // ALT-C, ALT-D, ALT-H, ALT-I and the arrows as a PC keyboard codes them, then as a terminal
    // sends ALT-letters and arrows.
    const std::string attack = std::string("\0\x2E\0\x20\0\x23\0\x17\0H\0P", 12) +
                               "\x1b"
                               "c\x1b"
                               "d\x1b"
                               "h\x1b"
                               "i\x1b[A\x1b[B\r";
    fake_port.incoming = attack;
    std::string received;
    for (char key = 0; key != '\r';) {
        key = door_wait_key();
        received += key;
        EXPECT_TRUE(terminal.last_key_remote);
    }
    std::string expected = attack;
    std::erase(expected, '\0');  // a NUL is no key
    // Only the NULs go. The scan codes after them arrive as ordinary characters, and the arrow
    // sequences stay as sent, whereas door_read_key turns them into single keys.
    EXPECT_EQ(received, expected);
    EXPECT_EQ(total_runs(), 0);
    EXPECT_EQ(status_line.time_adjust, 0);
}

TEST_F(WaitKeyTest, LocalHotKeysRunTheirSlot) {
    for (char letter : {'C', 'D', 'H', 'I'}) {
        runs = {};
        keyboard_push_extended(alt_scan_code(letter));
        // A hot key does not end the wait, so a plain key has to follow for it to return.
        keyboard_push_text("z");
        EXPECT_EQ(door_wait_key(), 'z');  // the hot key itself is used up
        EXPECT_EQ(runs[static_cast<std::size_t>(letter - 'A')], 1) << letter;
        EXPECT_EQ(total_runs(), 1) << letter;
    }
}

TEST_F(WaitKeyTest, OtherLocalExtendedKeysReachTheGameAsTheirScanCode) {
    // The set-up gave every slot a counter; a null action is what lets the key through to the
    // game.
    HOTKEYS['X' - 'A'].action = nullptr;
    HOTKEYS['Q' - 'A'].action = nullptr;
    const std::pair<std::uint8_t, char> cases[] = {
        {alt_scan_code('X'), 45}, {scan::LEFT, 75},   {scan::F1, 59},
        {alt_scan_code('Q'), 16}, {scan::DELETE, 83},
    };
    for (const auto& [scan_code, key] : cases) {
        keyboard_push_extended(scan_code);
        EXPECT_EQ(door_wait_key(), key) << int{scan_code};
        EXPECT_FALSE(terminal.last_key_remote);
    }
    EXPECT_EQ(total_runs(), 0);
}

TEST_F(WaitKeyTest, ArrowKeysChangeTheTimeShownAtTheNextRefresh) {
    keyboard_push_extended(scan::UP);
    keyboard_push_extended(scan::UP);
    keyboard_push_text("x");
    EXPECT_EQ(door_wait_key(), 'x');
    EXPECT_EQ(status_line.time_adjust, 4);
    // The line is refreshed before a key is read, so the arrows of the first wait show only in the
    // second. Two presses of 2 minutes each make 30 into 34.
    keyboard_push_text("y");
    EXPECT_EQ(door_wait_key(), 'y');
    EXPECT_EQ(status_time().substr(0, 5), "34:00");
    EXPECT_EQ(door_minutes_left(), 34);

    keyboard_push_extended(scan::DOWN);
    keyboard_push_text("z");
    door_wait_key();
    EXPECT_EQ(status_line.time_adjust, 2);
}

TEST_F(WaitKeyTest, WithoutSysopKeysTheConsoleRunsNoHotKeyAndNoTimeChange) {
    // The keyboard drops these at the source; the wait ignores them however they got queued.
    keyboard_set_sysop_keys(false);
    keyboard_push_extended(alt_scan_code('C'));
    keyboard_push_extended(scan::UP);
    for (std::uint8_t scan_code : {alt_scan_code('H'), alt_scan_code('X'), scan::DOWN}) {
        // Queued as raw bytes, the zero and then the scan code, so that the wait itself has to
        // ignore the key. The k returned below shows that no scan code slipped through as a
        // character.
        keyboard_push(0);
        keyboard_push(scan_code);
    }
    keyboard_push_text("k");
    EXPECT_EQ(door_wait_key(), 'k');
    EXPECT_EQ(total_runs(), 0);
    EXPECT_EQ(status_line.time_adjust, 0);
}

TEST_F(WaitKeyTest, EveryKeyWaitRefreshesTheStatusLineFirst) {
    advance_minutes(10);
    keyboard_push_text("k");
    EXPECT_EQ(door_wait_key(), 'k');
    EXPECT_EQ(status_time().substr(0, 5), "20:00");

    remote_caller();
    // With the 10 minutes above this uses up all 30. The refresh comes first, so the call ends
    // although a key is waiting.
    advance_minutes(20);
    keyboard_push_text("k");
    EXPECT_EQ(run_to_end([] { door_wait_key(); }), 0);
    EXPECT_EQ(fake_port.sent, "(*** Time limit exceeded ***)\r\n\r\n");
}

// STATUS OFF hides the line; it does not grant unlimited time.
TEST_F(WaitKeyTest, WithTheStatusLineOffTheTimeLimitStillHolds) {
    remote_caller();
    door_info.status_line = false;
    advance_minutes(29);
    keyboard_push_text("k");
    EXPECT_EQ(door_wait_key(), 'k');
    advance_minutes(1);
    EXPECT_EQ(run_to_end([] { door_wait_key(); }), 0);
    EXPECT_EQ(fake_port.sent, "(*** Time limit exceeded ***)\r\n\r\n");
    // Neither the refreshes nor the closing message touched the bottom row.
    EXPECT_EQ(screen_row_text(25), std::string(80, ' '));
}

}  // namespace

namespace {

// With no console to show the status line, the wait sleeps until the next whole minute of the
// call, when the minutes left can change; the time limit still ends the call then.
TEST_F(WaitKeyTest, UnseenStatusLineWakesOnlyForTheNextMinute) {
    // The wait is 60000 ms less the seconds already gone: 3:59 leaves 1000. On a whole minute it
    // is a full 60000, not zero, so the wait does not spin.
    const struct {
        int minutes, seconds;
        std::int64_t expected_ms;
    } cases[] = {{0, 0, 60000}, {0, 1, 59000}, {3, 59, 1000}, {10, 30, 30000}};
    for (const auto& c : cases) {
        clock_set_manual(2026, 3, 7, 12, 0, 0);
        start_at(clock_time());
        advance_minutes(c.minutes, c.seconds);
        EXPECT_EQ(door_ms_to_next_minute(), c.expected_ms) << c.minutes << ":" << c.seconds;
    }

    terminal.console_unseen = true;
    remote_caller();
    // The loop above left the clock at 12:10:30, so the call gets a new start with its full 30
    // minutes.
    clock_set_manual(2026, 3, 7, 12, 0, 0);
    start_at(clock_time());
    // Time passes through the polls themselves, 20 seconds each, so the limit is reached without
    // any key.
    fake_port.on_poll = [] { advance_minutes(0, 20); };  // a caller who never types
    EXPECT_EQ(run_to_end([] { door_wait_key(); }), 0);
    // The hook sits in the shared port and would keep moving the clock in later polls.
    fake_port.on_poll = nullptr;
    EXPECT_EQ(fake_port.sent, "(*** Time limit exceeded ***)\r\n\r\n");
    EXPECT_GE(clock_now_ms(), 30 * 60000);
}

}  // namespace
