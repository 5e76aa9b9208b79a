/*
 * Checks what the door sends to the caller and shows on the local screen, and which keys it makes
 * of the bytes typed. Tests queue input in fake_port.incoming, call the door functions and compare
 * fake_port.sent, which gathers output until it is cleared, with the exact bytes expected. The
 * fixture makes the caller remote, and the local test switches that itself. Time comes from a test
 * clock, so the waits after an escape can be checked to the millisecond.
 */
#include <gtest/gtest.h>

#include "door/door_info.h"
#include "door/door_out.h"
#include "door/terminal.h"
#include "platform/clock.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "tests/support/fake_port.h"
#include "tests/support/test_env.h"

namespace {

class TerminalTest : public DoorTest {
  protected:
    void SetUp() override {
        DoorTest::SetUp();
        remote_caller();
    }
};

TEST_F(TerminalTest, ColoursGoToTheCallerAsAnsiSequences) {
    struct Case {
        void (*op)(int);
        int colour;
        const char* bytes;
    };
    // Colours 8 to 15 are the bright forms of 0 to 7, and the low three bits are reordered for
    // ANSI: 14 is bright 6, sent as 1;33. A background loses its bright bit, so 12 becomes 4, sent
    // as 41.
    const Case cases[] = {
        {door_fore, 9, "\x1b[1;34m"},  {door_fore, 7, "\x1b[0;37m"}, {door_fore, 1, "\x1b[0;34m"},
        {door_fore, 14, "\x1b[1;33m"}, {door_back, 12, "\x1b[41m"},  {door_back, 1, "\x1b[44m"},
    };
    for (const Case& c : cases) {
        fake_port.sent.clear();
        c.op(c.colour);
        EXPECT_EQ(fake_port.sent, c.bytes) << "colour " << c.colour;
    }
    EXPECT_EQ(terminal.back, 1);
    EXPECT_EQ(screen_back(), 1);
}

TEST_F(TerminalTest, GotoSendsRowFirstAndClearSendsFormFeed) {
    door_goto(5, 10);
    EXPECT_EQ(fake_port.sent, "\x1b[10;5f");
    EXPECT_EQ(screen_where_x(), 5);
    EXPECT_EQ(screen_where_y(), 10);
    fake_port.sent.clear();
    door_clear_screen();
    EXPECT_EQ(fake_port.sent, "\x0c");
}

TEST_F(TerminalTest, WithoutAnsiColoursChangeNothingButGotoIsStillSent) {
    door_info.ansi = false;
    door_fore(14);
    door_back(1);
    EXPECT_EQ(fake_port.sent, "");
    EXPECT_EQ(screen_fore(), 7);
    // Positioning does not depend on door_info.ansi, unlike the colours above.
    door_goto(1, 1);
    EXPECT_EQ(fake_port.sent, "\x1b[1;1f");
}

TEST_F(TerminalTest, LocalModeSendsNothing) {
    local_caller();
    door_write("A");
    door_fore(14);
    door_goto(3, 3);
    door_clear_screen();
    EXPECT_EQ(fake_port.sent, "");
    EXPECT_EQ(screen_fore(), 14);
}

TEST_F(TerminalTest, QuietKeepsBellsFromTheLocalCopyOnly) {
    door_info.quiet = true;
    // The literal is split because "\x07b" would be read as the single character 0x7B.
    door_write(
        "a\x07"
        "b");
    EXPECT_EQ(fake_port.sent,
              "a\x07"
              "b");
    EXPECT_EQ(screen_row_text(1).substr(0, 3), "ab ");
}

TEST_F(TerminalTest, MorePauseAfterThe23rdLine) {
    terminal.more_enabled = true;
    fake_port.incoming = "x";
    for (int i = 0; i < 22; ++i)
        door_writeln("line");
    EXPECT_EQ(fake_port.sent.find("<More>"), std::string::npos);
    door_writeln("line 23");
    // Six backspaces, one for each character of "<More>", bring the cursor back to where the
    // prompt began.
    const std::string tail = "line 23\r\n<More>\x08\x08\x08\x08\x08\x08";
    ASSERT_GE(fake_port.sent.size(), tail.size());
    EXPECT_EQ(fake_port.sent.substr(fake_port.sent.size() - tail.size()), tail);
    EXPECT_TRUE(fake_port.incoming.empty());
}

TEST_F(TerminalTest, AKeyReadInBetweenRestartsTheMoreCount) {
    terminal.more_enabled = true;
    fake_port.incoming = "k";
    for (int i = 0; i < 20; ++i)
        door_writeln("");
    door_read_key();
    // 20 + 22 lines would pass the limit of 23 if the key read between them did not restart the
    // count.
    for (int i = 0; i < 22; ++i)
        door_writeln("");
    EXPECT_EQ(fake_port.sent.find("<More>"), std::string::npos);
}

TEST_F(TerminalTest, KeyDecoding) {
    struct Case {
        std::string typed;
        std::string keys;  // what successive door_read_key calls return
    };
    // Arrow keys become single control characters, with a digit inside the sequence ignored.
    // Unknown sequences and stray control characters vanish without returning a key, but an escape
    // followed by an ordinary character gives both.
    const Case cases[] = {
        {"\x1b[A", "\x05"},
        {"\x1b[B", "\x18"},
        {"\x1b[C", "\x04"},
        {"\x1b[D", "\x13"},
        {"\x1b[2~z", "z"},
        {"\x1bx", "\x1bx"},
        {"\x1b", "\x1b"},
        {"\x01\x0e"
         "a",
         "a"},
        {"\x1b[1A", "\x05"},
        {"\x1b[Zq", "q"},
    };
    for (const Case& c : cases) {
        terminal_reset();
        fake_port.incoming = c.typed;
        std::string got;
        // Reads just as many keys as expected; the check for empty input below then shows that
        // nothing typed was left over.
        for (std::size_t i = 0; i < c.keys.size(); ++i)
            got += door_read_key();
        EXPECT_EQ(got, c.keys) << "typed " << testing::PrintToString(c.typed);
        EXPECT_TRUE(fake_port.incoming.empty()) << testing::PrintToString(c.typed);
    }
}

// The caller's bytes arriving over time: each piece is typed once the clock reaches its moment,
// and every look for a key while nothing is due lets a millisecond pass.
class TimedCaller {
  public:
    struct Piece {
        std::int64_t at_ms;
        std::string bytes;
    };
    explicit TimedCaller(std::vector<Piece> pieces) : pieces_(std::move(pieces)) {
        start_ = clock_now_ms();
        // The hook captures this, so the object must stay in place while keys are read; the
        // destructor removes the hook before the pointer goes stale.
        fake_port.on_poll = [this] { poll(); };
    }
    ~TimedCaller() { fake_port.on_poll = nullptr; }

  private:
    void poll() {
        // Moments count from construction, and all pieces already due arrive in one poll.
        while (next_ < pieces_.size() && clock_now_ms() - start_ >= pieces_[next_].at_ms)
            fake_port.incoming += pieces_[next_++].bytes;
        // The clock moves only while the door has nothing to read and a piece is still to come, so
        // unread input never ages.
        if (fake_port.incoming.empty() && next_ < pieces_.size()) clock_advance(1);
    }
    std::vector<Piece> pieces_;
    std::size_t next_ = 0;
    std::int64_t start_ = 0;
};

// An escape waits at most 20 ms for the rest of its sequence, and the keys come out as they would
// after a pause of 20 ms behind every key, however the sequence is split in time.
TEST_F(TerminalTest, EscapeSequencesSplitInTime) {
    struct Case {
        std::vector<TimedCaller::Piece> typed;
        std::string keys;
    };
    // The wait runs from the escape itself, not from the first key: in the last case it comes at 5
    // and "[C" at 15, so 10 ms pass and the sequence is whole.
    const Case cases[] = {
        {{{0, "\x1b"}, {5, "[A"}}, "\x05"},     // the rest within the wait
        {{{0, "\x1b"}, {30, "[A"}}, "\x1b[A"},  // too late: a lone escape, then keys
        {{{0, "\x1b"}, {10, "x"}}, "\x1bx"},   {{{0, "\x1b"}, {30, "x"}}, "\x1bx"},
        {{{0, "\x1b["}, {50, "A"}}, "\x05"},   // after "[" the final key is waited for
        {{{0, "\x1b[1"}, {10, "A"}}, "\x05"},  // a digit, and a key behind it in time
        {{{0, "\x1b[1"}, {40, "A"}}, "A"},     // a digit alone: no key, then A typed
        {{{0, "\x1b[2"}, {10, "~z"}}, "z"},    {{{0, "a"}, {5, "\x1b"}, {15, "[C"}}, "a\x04"},
    };
    for (const Case& c : cases) {
        terminal_reset();
        // Built anew for each case, so its times start from the current clock and its hook is gone
        // before the next case.
        TimedCaller caller(c.typed);
        std::string got;
        for (std::size_t i = 0; i < c.keys.size(); ++i)
            got += door_read_key();
        EXPECT_EQ(got, c.keys) << testing::PrintToString(c.keys);
        EXPECT_TRUE(fake_port.incoming.empty()) << testing::PrintToString(c.keys);
    }
}

TEST_F(TerminalTest, OnlyALoneEscapeCostsTime) {
    fake_port.incoming = "a1\r\x01\x1b[Dq\x1bx";
    const std::int64_t before = clock_now_ms();
    std::string got;
    for (int i = 0; i < 7; ++i)
        got += door_read_key();
    EXPECT_EQ(got, "a1\r\x13q\x1bx");
    // Each escape here has its next byte already waiting, so no time is spent on deciding what it
    // is.
    EXPECT_EQ(clock_now_ms(), before);
    fake_port.incoming = "\x1b";
    EXPECT_EQ(door_read_key(), '\x1b');
    EXPECT_EQ(clock_now_ms(), before + 20);
}

TEST_F(TerminalTest, HeldKeyIsNotReportedAsWaiting) {
    fake_port.incoming = "\x1bx";
    // To tell that this escape stands alone, the read has to take the x as well and hold it for
    // the next call. Held keys do not count as waiting, so a false answer does not mean the next
    // read would find nothing.
    EXPECT_EQ(door_read_key(), 27);
    EXPECT_FALSE(door_key_waiting());
    EXPECT_EQ(door_read_key(), 'x');
}

TEST_F(TerminalTest, LocalKeysArriveToo) {
    keyboard_push_text("L");
    EXPECT_EQ(door_read_key(), 'L');
    EXPECT_FALSE(terminal.last_key_remote);
    fake_port.incoming = "R";
    EXPECT_EQ(door_read_key(), 'R');
    EXPECT_TRUE(terminal.last_key_remote);
}

TEST_F(TerminalTest, ReadLineEchoesFiltersAndEdits) {
    // Control characters other than backspace and return are stored and echoed as dots; 0x7F is
    // one of them and erases nothing.
    fake_port.incoming = std::string(
        "\x08"
        "ab\x02\x08"
        "c\x7f\x1b"
        "d\r");
    EXPECT_EQ(door_read_line(), "abc..d");
    // Backspace on the empty line sent nothing; the one after control-B erased it.
    EXPECT_EQ(fake_port.sent,
              "ab.\x08 \x08"
              "c..d\r\n");
}

TEST_F(TerminalTest, StackedInputAnswersTheNextPrompts) {
    // The first read echoes the whole line but returns only the part before the first semicolon.
    // The rest goes to stacked_input, and later reads take and echo one part each without needing
    // the port.
    fake_port.incoming = "abc;def;ghi\r";
    EXPECT_EQ(door_read_line(), "abc");
    EXPECT_EQ(door_read_line(), "def");
    EXPECT_EQ(door_read_line(), "ghi");
    EXPECT_TRUE(terminal.stacked_input.empty());
    EXPECT_EQ(fake_port.sent, "abc;def;ghi\r\ndef\r\nghi\r\n");
}

TEST_F(TerminalTest, ReadLineStopsGrowingAt255) {
    // The 45 characters beyond the limit are dropped, and the return still ends the line.
    fake_port.incoming = std::string(300, 'x') + "\r";
    EXPECT_EQ(door_read_line().size(), 255u);
}

TEST_F(TerminalTest, DoorOutSendsEveryCharacterThroughDoorWrite) {
    door_out_open();
    // The newline goes out as CR LF and counts as one line towards the pause.
    door_out << 42 << " and " << -7 << '\n';
    EXPECT_EQ(fake_port.sent, "42 and -7\r\n");
    EXPECT_EQ(terminal.line_count, 1);
}

}  // namespace
