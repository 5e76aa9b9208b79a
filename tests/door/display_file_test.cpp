#include "door/display_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "door/terminal.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "tests/support/fake_port.h"
#include "tests/support/test_env.h"

namespace {

const std::string PROMPT = "Continue,Stop,Non-stop ? ";
const std::string BACKSPACES(26, '\b');
const std::string GREY = "\x1b[0;37m";  // door_fore 7 as the caller receives it

// A caller who types each key when the door has sent `after` (all of it so far, or only its
// end), either at once or only once the door is waiting for a key.
struct Keystroke {
    std::string after;
    char key;
    bool when_waiting;
};

class Caller {
  public:
    explicit Caller(std::vector<Keystroke> keys) : keys_(std::move(keys)) {
        fake_port.on_poll = [this] { poll(); };
    }
    ~Caller() { fake_port.on_poll = nullptr; }
    bool typed_everything() const { return next_ == keys_.size() && fake_port.incoming.empty(); }

  private:
    void poll() {
        const std::string& sent = fake_port.sent;
        polls_ = sent.size() == seen_ ? polls_ + 1 : 1;
        seen_ = sent.size();
        if (next_ < keys_.size()) {
            const Keystroke& k = keys_[next_];
            const bool shown =
                sent.size() >= k.after.size() &&
                sent.compare(sent.size() - k.after.size(), k.after.size(), k.after) == 0;
            if (shown && (!k.when_waiting || polls_ >= 2) && fake_port.incoming.empty()) {
                fake_port.incoming += k.key;
                ++next_;
                return;
            }
        }
        // The door polls the same output over and over only while it waits for a key.
        if (polls_ > 1000) throw std::runtime_error("the door waits for a key nobody types");
    }

    std::vector<Keystroke> keys_;
    std::size_t next_ = 0;
    std::size_t seen_ = 0;
    int polls_ = 0;
};

std::string numbered_lines(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i)
        text += "Line " + std::to_string(i) + "\r\n";
    return text;
}

class DisplayFileTest : public DoorTest {
  protected:
    void SetUp() override {
        DoorTest::SetUp();
        remote_caller();
        write_file("TAMBLE1.DOC", numbered_lines(1, 60) + "\x1a");
        terminal.more_enabled = true;
        terminal.local_ansi = false;
    }
    void expect_settings_restored() {
        EXPECT_TRUE(terminal.more_enabled);
        EXPECT_FALSE(terminal.local_ansi);
    }
};

TEST_F(DisplayFileTest, PromptsAfterEvery23LineFeeds) {
    Caller caller({{PROMPT, ' ', true}, {PROMPT, '\r', true}});
    door_show_file("TAMBLE1.DOC");
    EXPECT_EQ(fake_port.sent, numbered_lines(1, 23) + PROMPT + BACKSPACES + numbered_lines(24, 46) +
                                  PROMPT + BACKSPACES + numbered_lines(47, 60) + GREY);
    EXPECT_TRUE(caller.typed_everything());
    expect_settings_restored();
}

TEST_F(DisplayFileTest, NonStopShowsTheRestWithoutPrompts) {
    Caller caller({{PROMPT, 'n', true}});
    door_show_file("TAMBLE1.DOC");
    EXPECT_EQ(fake_port.sent,
              numbered_lines(1, 23) + PROMPT + BACKSPACES + numbered_lines(24, 60) + GREY);
    expect_settings_restored();
}

TEST_F(DisplayFileTest, StopEndsTheDisplayAndResetsTheColour) {
    door_fore(14);
    fake_port.sent.clear();
    Caller caller({{PROMPT, 'S', true}});
    door_show_file("TAMBLE1.DOC");
    EXPECT_EQ(fake_port.sent, numbered_lines(1, 23) + PROMPT + BACKSPACES + GREY);
    EXPECT_EQ(screen_fore(), 7);
    // The prompt is erased on the local screen; the text stays.
    EXPECT_EQ(screen_row_text(23).substr(0, 8), "Line 23 ");
    EXPECT_EQ(screen_row_text(24), std::string(80, ' '));
    expect_settings_restored();
}

TEST_F(DisplayFileTest, ControlSPausesUntilAnotherKeyAndASecondOneKeepsPausing) {
    write_file("PAUSE.ANS", "abcdefghij\x1a");
    // ^S after "abc"; the second ^S answers the pause; "x" is needed because the door pauses
    // again after the next character; then the rest runs on.
    Caller caller({{"abc", 19, false}, {"abc", 19, true}, {"abcd", 'x', true}});
    door_show_file("PAUSE.ANS");
    EXPECT_EQ(fake_port.sent, "abcdefghij" + GREY);
    EXPECT_TRUE(caller.typed_everything());
}

TEST_F(DisplayFileTest, ControlKDropsQueuedOutputAndEndsTheLine) {
    door_fore(14);
    fake_port.sent.clear();
    Caller caller({{"Line 3\r\n", 11, false}});
    door_show_file("TAMBLE1.DOC");
    // The character read with the key is not shown; a line end follows; no colour reset.
    EXPECT_EQ(fake_port.sent, numbered_lines(1, 3) + "\r\n");
    EXPECT_EQ(fake_port.purge_count, 1);
    EXPECT_EQ(screen_where_x(), 1);
    EXPECT_EQ(screen_where_y(), 5);
    EXPECT_EQ(screen_fore(), 14);
    expect_settings_restored();
}

TEST_F(DisplayFileTest, ControlCFromTheLocalKeyboardAbortsToo) {
    local_caller();
    keyboard_push(3);
    door_show_file("TAMBLE1.DOC");
    EXPECT_EQ(fake_port.purge_count, 0);  // nothing is queued for a caller in local mode
    EXPECT_EQ(screen_row_text(1), std::string(80, ' '));
    EXPECT_EQ(screen_where_y(), 2);
    expect_settings_restored();
}

TEST_F(DisplayFileTest, OtherKeysDuringTheDisplayAreSwallowed) {
    Caller caller(
        {{"Line 2", 'q', false}, {"Line 5", 'N', false}, {PROMPT, ' ', true}, {PROMPT, ' ', true}});
    door_show_file("TAMBLE1.DOC");
    EXPECT_TRUE(caller.typed_everything());
    EXPECT_EQ(fake_port.sent.find("Line 60\r\n") + 9 + GREY.size(), fake_port.sent.size());
}

TEST_F(DisplayFileTest, MissingFileIsReportedOnBothSides) {
    door_fore(14);
    fake_port.sent.clear();
    door_show_file("TBLOGO.ANS");
    const std::string line = "File TBLOGO.ANS missing - please inform sysop";
    EXPECT_EQ(fake_port.sent, line + "\r\n");
    EXPECT_EQ(screen_row_text(1).substr(0, line.size()), line);
    EXPECT_EQ(screen_fore(), 14);  // the colour stays
    expect_settings_restored();
}

TEST_F(DisplayFileTest, ControlZEndsTheTextAndTheTrailerIsNeverShown) {
    write_file("ART.ANS",
               "\x1b[1;33mHello\r\n\x1a"
               "SAUCE00 trailer\r\nmore");
    door_show_file("ART.ANS");
    EXPECT_EQ(fake_port.sent, "\x1b[1;33mHello\r\n" + GREY);
    // The local copy went through the interpreter: yellow text, no escape glyphs.
    EXPECT_EQ(screen_row_text(1).substr(0, 6), "Hello ");
    EXPECT_EQ(screen_cell(1, 1).attr & 0x0F, 14);
    EXPECT_EQ(screen_row_text(2), std::string(80, ' '));
}

TEST_F(DisplayFileTest, EndsWithoutAPromptWhenTheLastLineFeedEndsTheFile) {
    write_file("TALL.ANS", numbered_lines(1, 23));
    door_show_file("TALL.ANS");
    EXPECT_EQ(fake_port.sent, numbered_lines(1, 23) + GREY);
}

// A port that takes many bytes at once gets the file in runs: the caller's bytes, the page
// prompts and the keys' effects stay those of a byte at a time wherever a key meets a run's end.
class DisplayRunsTest : public DisplayFileTest {
  protected:
    void SetUp() override {
        DisplayFileTest::SetUp();
        fake_port.room = SIZE_MAX;
    }
};

TEST_F(DisplayRunsTest, PagePromptsComeAfterEvery23LineFeedsAsBefore) {
    struct Case {
        std::vector<Keystroke> keys;
        std::string shown;
    };
    const Case cases[] = {
        {{{PROMPT, ' ', true}, {PROMPT, '\r', true}},
         numbered_lines(1, 23) + PROMPT + BACKSPACES + numbered_lines(24, 46) + PROMPT +
             BACKSPACES + numbered_lines(47, 60) + GREY},
        {{{PROMPT, 'n', true}},
         numbered_lines(1, 23) + PROMPT + BACKSPACES + numbered_lines(24, 60) + GREY},
        {{{PROMPT, 's', true}}, numbered_lines(1, 23) + PROMPT + BACKSPACES + GREY},
    };
    for (const Case& c : cases) {
        fake_port.sent.clear();
        Caller caller(c.keys);
        door_show_file("TAMBLE1.DOC");
        EXPECT_EQ(fake_port.sent, c.shown);
        EXPECT_TRUE(caller.typed_everything());
    }
}

TEST_F(DisplayRunsTest, AKeyIsSeenBeforeAnythingAfterAShiftOutGoesOut) {
    write_file("TUNE.ANS",
               "ab\x1b[MT255L64C\x0e"
               "cd\x1a");
    Caller caller({{"\x0e", 11, false}});
    door_show_file("TUNE.ANS");
    EXPECT_EQ(fake_port.sent, "ab\x1b[MT255L64C\x0e\r\n");
    EXPECT_EQ(fake_port.purge_count, 1);
}

TEST_F(DisplayRunsTest, ARunIsWhatThePortTakesAtOnceAndAKeyStopsTheNext) {
    write_file("PAUSE.ANS", "abcdefghij\x1a");
    fake_port.room = 4;
    Caller caller({{"abcd", 11, false}});
    door_show_file("PAUSE.ANS");
    EXPECT_EQ(fake_port.sent, "abcd\r\n");
}

TEST_F(DisplayRunsTest, APausedDisplayWaitsForAKeyBeforeEveryByte) {
    write_file("PAUSE.ANS", "abcdefghij\x1a");
    // ^S before the first byte, a second ^S keeps the pause for one byte, "x" ends it.
    Caller caller({{"", 19, false}, {"", 19, true}, {"a", 'x', true}});
    door_show_file("PAUSE.ANS");
    EXPECT_EQ(fake_port.sent, "abcdefghij" + GREY);
    EXPECT_TRUE(caller.typed_everything());
}

// A file longer than what is read of it at a time comes out as one: the page prompts count line
// feeds across the pieces, and Ctrl-Z ends it in a later piece.
TEST_F(DisplayRunsTest, AFileOfManyPiecesShowsAsOne) {
    const int lines = 9000;  // about 100 KB
    write_file("LONG.DOC", numbered_lines(1, lines) + "\x1a" + numbered_lines(1, 10));
    std::vector<Keystroke> keys;
    std::string shown;
    for (int from = 1; from <= lines; from += 23) {
        shown += numbered_lines(from, std::min(from + 22, lines));
        if (from + 22 < lines) {
            shown += PROMPT + BACKSPACES;
            keys.push_back({PROMPT, ' ', true});
        }
    }
    Caller caller(keys);
    door_show_file("LONG.DOC");
    EXPECT_EQ(fake_port.sent, shown + GREY);
    EXPECT_TRUE(caller.typed_everything());
}

}  // namespace
