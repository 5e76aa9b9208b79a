// The host terminal driven through a real pty, with libvterm as the user's terminal emulator:
// what the host paints is read back as cells, keys are typed as the emulator would send them.
#include "platform/console/host_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/cp437.h"
#include "platform/events.h"
#include "platform/process.h"

namespace {

using namespace std::chrono_literals;

// Generous: only a broken host ever waits this long.
constexpr auto WAIT_BOUND = 10s;

// The far side of a pty: a terminal emulator of the given size.
class EmulatedTerminal {
  public:
    EmulatedTerminal(int rows, int columns) {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        char name[256] = {};
        if (openpty(&master_, &slave_, name, nullptr, &size) != 0) return;
        device_ = name;
        vt_ = vterm_new(rows, columns);
        vterm_set_utf8(vt_, 1);
        vscreen_ = vterm_obtain_screen(vt_);
        vterm_screen_enable_altscreen(vscreen_, 1);
        vterm_screen_reset(vscreen_, 1);
        reader_ = std::thread([this] { read_master(); });
    }
    ~EmulatedTerminal() {
        hang_up();
        if (vt_ != nullptr) vterm_free(vt_);
        if (slave_ >= 0) close(slave_);
    }
    EmulatedTerminal(const EmulatedTerminal&) = delete;
    EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

    bool ready() const { return vt_ != nullptr; }
    // The emulator goes away, as when the sysop closes its window.
    void hang_up() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (master_ >= 0) close(master_);
        master_ = -1;
    }
    const std::string& device() const { return device_; }
    int slave() const { return slave_; }

    void type(std::string_view bytes) const {
        EXPECT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // A key as the emulator encodes it in its current modes (keypad, cursor keys).
    void press(VTermKey key) const {
        vterm_keyboard_key(vt_, key, VTERM_MOD_NONE);
        send_emulator_output();
    }
    void press_alt(char letter) const {
        vterm_keyboard_unichar(vt_, static_cast<std::uint32_t>(letter), VTERM_MOD_ALT);
        send_emulator_output();
    }
    void resize(int rows, int columns) {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        ioctl(master_, TIOCSWINSZ, &size);
        vterm_set_size(vt_, rows, columns);
    }

    // Feeds what the host wrote to the emulator until `done` holds or the bound runs out.
    bool wait_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + WAIT_BOUND;
        while (true) {
            std::string bytes;
            {
                std::lock_guard lock(mutex_);
                bytes.swap(pending_);
            }
            if (!bytes.empty()) {
                vterm_input_write(vt_, bytes.data(), bytes.size());
                received_ += bytes;
            }
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(2ms);
        }
    }
    bool wait_for_text(int row, std::u32string_view text) {
        return wait_until([&] { return row_text(row).find(text) != std::u32string::npos; });
    }
    bool wait_for_bytes(std::string_view bytes) {
        return wait_until([&] { return received_.find(bytes) != std::string::npos; });
    }

    VTermScreenCell cell(int row, int column) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(vscreen_, VTermPos{row - 1, column - 1}, &cell);
        return cell;
    }
    char32_t glyph(int row, int column) const {
        const VTermScreenCell c = cell(row, column);
        return c.chars[0] == 0 ? U' ' : c.chars[0];
    }
    std::u32string row_text(int row) const {
        int rows = 0, columns = 0;
        vterm_get_size(vt_, &rows, &columns);
        std::u32string text;
        for (int column = 1; column <= columns; ++column)
            text += glyph(row, column);
        return text;
    }
    // The whole screen as one line of words, however it is wrapped.
    std::u32string words() const {
        int rows = 0, columns = 0;
        vterm_get_size(vt_, &rows, &columns);
        std::u32string all;
        for (int row = 1; row <= rows; ++row) {
            for (char32_t c : row_text(row)) {
                if (c != U' ' || (!all.empty() && all.back() != U' ')) all += c;
            }
            if (!all.empty() && all.back() != U' ') all += U' ';
        }
        return all;
    }
    VTermPos cursor() const {
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return pos;
    }
    const std::string& received() const { return received_; }
    // Typed bytes the host has not read yet.
    int unread_input() const {
        int count = 0;
        ioctl(slave_, FIONREAD, &count);
        return count;
    }

  private:
    void read_master() {
        while (!stop_) {
            pollfd ready{master_, POLLIN, 0};
            if (poll(&ready, 1, 20) <= 0 || (ready.revents & POLLIN) == 0) continue;
            char buffer[4096];
            const ssize_t got = read(master_, buffer, sizeof buffer);
            if (got <= 0) continue;
            std::lock_guard lock(mutex_);
            pending_.append(buffer, static_cast<std::size_t>(got));
        }
    }
    void send_emulator_output() const {
        char buffer[64];
        const std::size_t length = vterm_output_read(vt_, buffer, sizeof buffer);
        type(std::string_view(buffer, length));
    }

    int master_ = -1;
    int slave_ = -1;
    std::string device_;
    VTerm* vt_ = nullptr;
    VTermScreen* vscreen_ = nullptr;
    std::thread reader_;
    std::atomic<bool> stop_ = false;
    std::mutex mutex_;
    std::string pending_;
    std::string received_;
};

std::string utf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text)
        utf8_append(out, c);
    return out;
}

std::size_t occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

void put_text(int column, int row, std::string_view text, std::uint8_t attr) {
    for (char c : text) {
        ScreenCell& cell =
            screen.cells[static_cast<std::size_t>((row - 1) * SCREEN_COLUMNS + column - 1)];
        cell.ch = static_cast<std::uint8_t>(c);
        cell.attr = attr;
        ++column;
    }
    ++screen.generation;
}

// The key codes the host delivers for what was typed, waiting until `count` have come.
std::vector<int> keys_delivered(std::size_t count) {
    std::vector<int> codes;
    const auto deadline = std::chrono::steady_clock::now() + WAIT_BOUND;
    while (codes.size() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{host_input_fd(), POLLIN, 0};
        poll(&ready, 1, 20);
        host_poll_keys();
        while (keyboard_key_pressed())
            codes.push_back(keyboard_read_key());
    }
    return codes;
}

class HostTerminalTest : public testing::Test {
  protected:
    void SetUp() override {
        screen_reset();
        keyboard_clear();
        ASSERT_TRUE(terminal.ready());
        setenv("TERM", terminal_type(), 1);
        ASSERT_EQ(tcgetattr(terminal.slave(), &original_mode), 0);
        event_init();  // as the programs do first: the host's size watch may wake waits
        ASSERT_TRUE(host_open(terminal.device()));
    }
    void TearDown() override {
        host_close();
        keyboard_clear();
    }
    virtual const char* terminal_type() const { return "xterm-256color"; }

    EmulatedTerminal terminal{25, 80};
    termios original_mode{};
};

TEST_F(HostTerminalTest, PaintsGlyphsColoursAndCursor) {
    put_text(1, 1, "Hello", 0x1E);  // yellow on blue
    put_text(1, 2, std::string_view("\x01\x03\xC4\xDB\xB0\x00\xFF|", 8), 0x07);
    put_text(1, 3, "Blink", 0x8C);  // blinking light red on black
    put_text(80, 25, "Z", 0x70);    // the bottom-right corner, black on light grey
    screen.cursor_column = 10;
    screen.cursor_row = 4;
    host_paint();

    ASSERT_TRUE(terminal.wait_for_text(25, U"Z"))
        << utf8(terminal.words()) << testing::PrintToString(terminal.received());
    EXPECT_EQ(terminal.row_text(1).substr(0, 6), U"Hello ");
    EXPECT_EQ(terminal.row_text(2).substr(0, 8), U"\u263A\u2665\u2500\u2588\u2591 \u00A0|");
    const VTermScreenCell hello = terminal.cell(1, 1);
    ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&hello.fg));
    EXPECT_EQ(hello.fg.indexed.idx, 11);  // bright yellow in ANSI order
    EXPECT_EQ(hello.bg.indexed.idx, 4);
    const VTermScreenCell blink = terminal.cell(3, 1);
    EXPECT_TRUE(blink.attrs.blink);
    EXPECT_EQ(blink.fg.indexed.idx, 9);
    EXPECT_EQ(terminal.cell(25, 80).bg.indexed.idx, 7);
    EXPECT_EQ(terminal.cell(25, 80).fg.indexed.idx, 0);
    EXPECT_EQ(terminal.cursor().row, 3);
    EXPECT_EQ(terminal.cursor().col, 9);

    // Only the change goes out: a repaint of the rest would rewrite "Hello".
    const std::size_t before = terminal.received().size();
    put_text(3, 1, "L", 0x1E);
    host_paint();
    ASSERT_TRUE(terminal.wait_for_text(1, U"HeLlo"));
    EXPECT_EQ(terminal.received().find("ello", before), std::string::npos);
    EXPECT_EQ(terminal.received().find("Blink", before), std::string::npos);

    // The cursor's shape: hidden, then shown again.
    screen.cursor_shape = CursorShape::Hidden;
    host_paint();
    ASSERT_TRUE(terminal.wait_until(
        [&] { return terminal.received().find("\x1b[?25l", before) != std::string::npos; }));
    const std::size_t hidden = terminal.received().size();
    screen.cursor_shape = CursorShape::Underline;
    host_paint();
    ASSERT_TRUE(terminal.wait_until(
        [&] { return terminal.received().find("\x1b[?25h", hidden) != std::string::npos; }));

    host_bell();
    ASSERT_TRUE(terminal.wait_until(
        [&] { return terminal.received().find('\a', hidden) != std::string::npos; }));
}

// A terminal of 8 colours and 64 pairs shows the bright colours as bold, and still has a pair
// for every combination.
class EightColourTerminalTest : public HostTerminalTest {
  protected:
    const char* terminal_type() const override { return "xterm"; }
};

TEST_F(EightColourTerminalTest, BrightIsBoldAndEveryCombinationHasItsColours) {
    put_text(1, 1, "Y", 0x1E);  // yellow on blue
    put_text(2, 1, "g", 0x07);  // light grey on black
    put_text(3, 1, "k", 0x00);  // black on black
    put_text(4, 1, "w", 0x4F);  // white on red
    put_text(5, 1, "c", 0x73);  // cyan on light grey
    host_paint();
    ASSERT_TRUE(terminal.wait_for_text(1, U"Ygkwc"));
    struct Expected {
        int column;
        int fore, back;
        bool bold;
    };
    for (const Expected& e :
         {Expected{1, 3, 4, true}, Expected{2, 7, 0, false}, Expected{3, 0, 0, false},
          Expected{4, 7, 1, true}, Expected{5, 6, 7, false}}) {
        const VTermScreenCell cell = terminal.cell(1, e.column);
        ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg)) << "column " << e.column;
        ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.bg)) << "column " << e.column;
        EXPECT_EQ(cell.fg.indexed.idx, e.fore) << "column " << e.column;
        EXPECT_EQ(cell.bg.indexed.idx, e.back) << "column " << e.column;
        EXPECT_EQ(cell.attrs.bold != 0, e.bold) << "column " << e.column;
    }
}

TEST_F(HostTerminalTest, TranslatesKeysToPcCodes) {
    struct Case {
        const char* name;
        std::function<void(EmulatedTerminal&)> type;
        std::vector<int> codes;
    };
    const auto key = [](VTermKey k) { return [k](EmulatedTerminal& t) { t.press(k); }; };
    const auto bytes = [](std::string b) { return [b](EmulatedTerminal& t) { t.type(b); }; };
    // The emulator encodes cursor keys by the keypad mode the host sets on its first paint.
    host_paint();
    ASSERT_TRUE(terminal.wait_for_bytes("\x1b[?1h"));
    const Case cases[] = {
        {"letter", bytes("a"), {'a'}},
        {"enter", key(VTERM_KEY_ENTER), {13}},
        {"backspace", key(VTERM_KEY_BACKSPACE), {8}},
        {"ctrl-h", bytes("\x08"), {8}},
        {"tab", key(VTERM_KEY_TAB), {9}},
        {"ctrl-c", bytes("\x03"), {3}},
        {"lone escape", key(VTERM_KEY_ESCAPE), {27}},
        {"alt-x", [](EmulatedTerminal& t) { t.press_alt('x'); }, {0, 45}},
        {"alt-capital-c",
         bytes("\x1b"
               "C"),
         {0, 46}},
        {"escape then digit",
         bytes("\x1b"
               "1"),
         {27, '1'}},
        {"escape escape", bytes("\x1b\x1b"), {27, 27}},
        {"up", key(VTERM_KEY_UP), {0, 72}},
        {"down", key(VTERM_KEY_DOWN), {0, 80}},
        {"left", key(VTERM_KEY_LEFT), {0, 75}},
        {"right", key(VTERM_KEY_RIGHT), {0, 77}},
        {"home", key(VTERM_KEY_HOME), {0, 71}},
        {"end", key(VTERM_KEY_END), {0, 79}},
        {"page up", key(VTERM_KEY_PAGEUP), {0, 73}},
        {"page down", key(VTERM_KEY_PAGEDOWN), {0, 81}},
        {"insert", key(VTERM_KEY_INS), {0, 82}},
        {"delete", key(VTERM_KEY_DEL), {0, 83}},
        {"f1", key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(1))), {0, 59}},
        {"f5", key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(5))), {0, 63}},
        {"f10", key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(10))), {0, 68}},
        {"f11", key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(11))), {0, 133}},
        {"f12", key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(12))), {0, 134}},
        {"e acute in CP437", bytes("\xC3\xA9"), {0x82}},
        {"box corner in CP437", bytes("\xE2\x95\x94"), {0xC9}},
        // Nothing in CP437, a NUL, a broken UTF-8 byte: dropped, the next key still arrives.
        {"euro sign dropped",
         bytes("\xE2\x82\xAC"
               "z"),
         {'z'}},
        {"nul dropped", bytes(std::string("\0z", 2)), {'z'}},
    };
    for (const Case& c : cases) {
        c.type(terminal);
        EXPECT_EQ(keys_delivered(c.codes.size()), c.codes) << c.name;
        // Nothing more than expected trails behind.
        host_poll_keys();
        EXPECT_FALSE(keyboard_key_pressed()) << c.name;
        keyboard_clear();
    }
}

// Broken UTF-8 is dropped together with whatever arrived in the same read; the keys after
// it come through.
TEST_F(HostTerminalTest, BrokenUtf8IsDroppedAndKeysFollow) {
    for (const char* noise : {"\x80", "\xC3(", "\xFF\xFE", "\xF0\x9F"}) {
        terminal.type(noise);
        ASSERT_TRUE(terminal.wait_until([&] {
            host_poll_keys();
            return terminal.unread_input() == 0;
        }));
        terminal.type("y");
        EXPECT_EQ(keys_delivered(1), std::vector<int>{'y'}) << testing::PrintToString(noise);
        keyboard_clear();
    }
}

// More keys than one poll takes (4096) arrive in one go: every one is delivered, in order,
// also the key read ahead after an ESC just at the bound.
TEST_F(HostTerminalTest, AFloodOfKeysLosesNoneAtThePollBound) {
    constexpr std::size_t POLL_BOUND = 4096;
    struct Case {
        const char* name;
        std::string typed;
        std::vector<int> codes;
    };
    std::vector<Case> cases(2);
    cases[0].name = "plain keys";
    cases[1].name = "escape then digit at the bound";
    for (std::size_t i = 0; i < POLL_BOUND + 100; ++i) {
        const char letter = static_cast<char>('a' + i % 26);
        cases[0].typed += letter;
        cases[0].codes.push_back(letter);
    }
    for (std::size_t i = 0; i + 1 < POLL_BOUND; ++i) {
        cases[1].typed += 'k';
        cases[1].codes.push_back('k');
    }
    cases[1].typed +=
        "\x1b"
        "1z";
    cases[1].codes.insert(cases[1].codes.end(), {27, '1', 'z'});
    for (const Case& c : cases) {
        terminal.type(c.typed);
        EXPECT_EQ(keys_delivered(c.codes.size()), c.codes) << c.name;
        keyboard_clear();
    }
}

// A key that arrives after the program found the queue empty, and is read by the wait's own
// hook (the console reads keys before it sleeps), ends that wait: nothing is left on the
// terminal to wake its poll.
TEST_F(HostTerminalTest, AKeyReadByTheWaitsHookEndsTheWait) {
    event_add_wait_hook(host_poll_keys);
    event_wait(0);  // whatever woke earlier waits is taken first
    ASSERT_FALSE(keyboard_key_pressed());
    event_watch_fd(host_input_fd());
    terminal.type("\r");
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.unread_input() > 0; }));
    const auto bound_ms = std::chrono::duration_cast<std::chrono::milliseconds>(WAIT_BOUND);
    const auto start = std::chrono::steady_clock::now();
    event_wait(bound_ms.count());
    EXPECT_LT(std::chrono::steady_clock::now() - start, WAIT_BOUND) << "slept with a key queued";
    EXPECT_EQ(keys_delivered(1), std::vector<int>{13});
    event_unwatch_fd(host_input_fd());
}

TEST_F(HostTerminalTest, OnA24LineTerminalTheBottomRowGoesToTheTitle) {
    terminal.resize(24, 80);
    host_poll_keys();
    put_text(1, 1, "Board", 0x07);
    put_text(1, 24, "Last row", 0x07);
    put_text(1, 25, "JOHN SMITH      Tamble v1.7 - Node 1      19:59", 0x70);
    host_paint();
    ASSERT_TRUE(terminal.wait_for_text(24, U"Last row")) << utf8(terminal.words());
    EXPECT_EQ(terminal.row_text(1).substr(0, 5), U"Board");
    ASSERT_TRUE(terminal.wait_for_bytes("\x1b]2;JOHN SMITH  Tamble v1.7 - Node 1  19:59\x07"));
    EXPECT_EQ(occurrences(terminal.received(), "\x1b[22;2t"), 1u);  // the old title kept
    host_close();
    ASSERT_TRUE(terminal.wait_for_bytes("\x1b[23;2t"));  // and given back
    ASSERT_TRUE(host_open(terminal.device()));
}

TEST_F(HostTerminalTest, AtTheSizeNoticeQEscOrControlCLeaveAndOtherKeysAreDropped) {
    for (std::string_view leave : {"q", "Q", "\x1b", "\x03"}) {
        process_reset();
        terminal.resize(10, 40);
        host_poll_keys();
        host_paint();
        ASSERT_TRUE(terminal.wait_until([&] {
            return terminal.words().find(U"press Q to leave") != std::u32string::npos;
        })) << utf8(terminal.words());
        terminal.type("y");
        terminal.type(leave);
        ASSERT_TRUE(terminal.wait_until([&] {
            host_poll_keys();
            return process_pending_signal() != 0;
        })) << testing::PrintToString(leave);
        EXPECT_EQ(process_pending_signal(), SIGINT);
        EXPECT_FALSE(keyboard_key_pressed()) << testing::PrintToString(leave);
        terminal.resize(25, 80);
        host_poll_keys();
    }
    process_reset();
}

TEST_F(HostTerminalTest, NoticeOnSmallTerminalThenPaintsWhenLargeEnough) {
    put_text(1, 1, "Board", 0x07);
    terminal.resize(1, 1);
    host_paint();
    // The terminal is asked once to grow; the emulator here ignores the request.
    ASSERT_TRUE(terminal.wait_for_bytes("\x1b[8;25;80t"));

    terminal.resize(10, 40);
    host_poll_keys();  // notices the new size as it would a key
    ASSERT_TRUE(terminal.wait_until([&] {
        return terminal.words().find(
                   U"Tamble needs a terminal of at least 80x24; this one is "
                   U"40x10. Please enlarge it, or press Q to leave.") != std::u32string::npos;
    })) << utf8(terminal.words());

    terminal.resize(25, 80);
    host_poll_keys();
    ASSERT_TRUE(terminal.wait_for_text(1, U"Board"));
    EXPECT_EQ(occurrences(terminal.received(), "\x1b[8;25;80t"), 1u);

    // A mode of 50 rows needs a taller terminal, and asks for it.
    screen.rows = 50;
    put_text(1, 50, "Bottom", 0x07);
    host_paint();
    ASSERT_TRUE(terminal.wait_for_bytes("\x1b[8;50;80t"));
    ASSERT_TRUE(terminal.wait_until([&] {
        return terminal.words().find(U"at least 80x50; this one is 80x25.") != std::u32string::npos;
    }));
    terminal.resize(50, 80);
    host_poll_keys();
    ASSERT_TRUE(terminal.wait_for_text(50, U"Bottom"));
    EXPECT_NE(terminal.row_text(1).find(U"Board"), std::u32string::npos);
}

// The device is not the program's controlling terminal, so no SIGWINCH comes; a wait for keys
// still wakes up when the terminal grows, and the next look at the keys repaints.
TEST_F(HostTerminalTest, ResizeOfTheDeviceWakesAWait) {
    put_text(1, 1, "Board", 0x07);
    terminal.resize(20, 70);
    host_paint();
    ASSERT_TRUE(terminal.wait_until(
        [&] { return terminal.words().find(U"this one is 70x20") != std::u32string::npos; }));
    terminal.resize(25, 80);
    const auto start = std::chrono::steady_clock::now();
    event_wait(std::chrono::duration_cast<std::chrono::milliseconds>(WAIT_BOUND).count());
    EXPECT_LT(std::chrono::steady_clock::now() - start, WAIT_BOUND / 2);
    host_poll_keys();
    ASSERT_TRUE(terminal.wait_for_text(1, U"Board"));
}

TEST_F(HostTerminalTest, CloseAndSuspendGiveTheTerminalBack) {
    termios raw_mode{};
    ASSERT_EQ(tcgetattr(terminal.slave(), &raw_mode), 0);
    EXPECT_EQ(raw_mode.c_lflag & (ICANON | ECHO), 0u);

    host_suspend();
    termios shell_mode{};
    ASSERT_EQ(tcgetattr(terminal.slave(), &shell_mode), 0);
    EXPECT_EQ(shell_mode.c_lflag & (ICANON | ECHO), original_mode.c_lflag & (ICANON | ECHO));
    host_poll_keys();  // the child shell owns the keys now
    put_text(1, 1, "Back", 0x07);
    host_resume();
    ASSERT_TRUE(terminal.wait_for_text(1, U"Back"));
    ASSERT_EQ(tcgetattr(terminal.slave(), &raw_mode), 0);
    EXPECT_EQ(raw_mode.c_lflag & (ICANON | ECHO), 0u);

    host_close();
    host_close();
    EXPECT_FALSE(host_is_open());
    EXPECT_EQ(host_input_fd(), -1);
    termios after{};
    ASSERT_EQ(tcgetattr(terminal.slave(), &after), 0);
    EXPECT_EQ(after.c_lflag, original_mode.c_lflag);
    EXPECT_EQ(after.c_iflag, original_mode.c_iflag);
    host_paint();  // closed: nothing happens
    host_poll_keys();
}

// Once the terminal has hung up there is nothing to wait for: its descriptor would read as
// ready for ever and turn every wait for keys into a spin.
TEST_F(HostTerminalTest, HangUpStopsTheKeyWait) {
    ASSERT_GE(host_input_fd(), 0);
    terminal.hang_up();
    host_poll_keys();
    EXPECT_EQ(host_input_fd(), -1);
    EXPECT_FALSE(keyboard_key_pressed());
    put_text(1, 1, "Gone", 0x07);
    host_paint();  // to nowhere, without harm
}

TEST_F(HostTerminalTest, EmergencyRestoreLeavesTheProgramsMode) {
    host_paint();
    host_emergency_restore();
    termios after{};
    ASSERT_EQ(tcgetattr(terminal.slave(), &after), 0);
    EXPECT_EQ(after.c_lflag, original_mode.c_lflag);
    ASSERT_TRUE(terminal.wait_for_bytes("\x18"));
    ASSERT_TRUE(terminal.wait_for_bytes("\x1b[?1049l"));
}

TEST(HostTerminalOpen, RefusesATerminalThatCannotPlaceTheCursor) {
    EmulatedTerminal terminal(25, 80);
    ASSERT_TRUE(terminal.ready());
    termios before{};
    ASSERT_EQ(tcgetattr(terminal.slave(), &before), 0);
    setenv("TERM", "dumb", 1);
    EXPECT_FALSE(host_open(terminal.device()));
    EXPECT_FALSE(host_is_open());
    termios after{};
    ASSERT_EQ(tcgetattr(terminal.slave(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
}

TEST(HostTerminalOpen, RefusesWhatIsNoTerminal) {
    EXPECT_FALSE(host_open("/dev/null"));
    EXPECT_FALSE(host_open("/nonexistent/tty"));
    EXPECT_FALSE(host_is_open());
    EXPECT_EQ(host_input_fd(), -1);
    // Standard input that is not a terminal: no console there.
    const int saved = dup(STDIN_FILENO);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    EXPECT_FALSE(host_open(""));
    dup2(saved, STDIN_FILENO);
    close(null);
    close(saved);
}

}  // namespace
