// The start-up detection of a caller's terminal, against scripted clients on a socket line:
// libvterm as the caller's terminal (in UTF-8 or as an 8-bit PC terminal), answering the
// cursor-position requests or not, behind a telnet client that gives its terminal's name or not.

#include "platform/lines/terminal_detect.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vterm.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/hardware/machine.h"
#include "platform/lines/line.h"
#include "platform/lines/lines.h"
#include "platform/lines/telnet.h"
#include "platform/process.h"
#include "tests/support/lines_fixture.h"

namespace {

// Describes how one simulated caller behaves. The terminal type matters only with telnet set,
// since without it the client never looks for telnet commands in what it receives.
struct ClientKind {
    bool utf8 = false;           // the terminal decodes UTF-8 (else one column per byte)
    bool answers_probe = false;  // it answers cursor-position requests
    bool telnet = false;         // a telnet client in front of it
    std::string terminal_type;   // the name it gives for TERMINAL-TYPE ("" refuses)
    std::string typed_ahead;     // what the caller types before the first screen
};

// The defaults give a raw client without a name or early typing, so a test spells out only what it
// is about.
ClientKind client(bool utf8, bool answers_probe, bool telnet = false,
                  std::string terminal_type = "", std::string typed_ahead = "") {
    return ClientKind{utf8, answers_probe, telnet, std::move(terminal_type),
                      std::move(typed_ahead)};
}

// A caller's terminal on the far end of the line, until stopped.
class ScriptedClient {
  public:
    // The thread is started last because run() uses the terminal at once. From then on the
    // terminal belongs to that thread until stop() has joined it.
    ScriptedClient(int fd, ClientKind kind) : fd_(fd), kind_(std::move(kind)) {
        vt_ = vterm_new(24, 80);
        vterm_set_utf8(vt_, kind_.utf8 ? 1 : 0);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
        thread_ = std::thread([this] { run(); });
    }
    // The thread must be joined before the terminal it writes to is freed.
    ~ScriptedClient() {
        stop();
        vterm_free(vt_);
    }
    // May be called more than once: a test stops the client before looking at its screen, and the
    // destructor then finds nothing left to join. The 10 ms poll in run() keeps the wait short.
    void stop() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // Every visible cell of the terminal's screen, as text ("" when nothing shows).
    std::string visible() const {
        // Call stop() first, because the cells are read without a lock while run() may still be
        // changing them.
        std::string seen;
        for (int row = 0; row < 24; ++row) {
            for (int column = 0; column < 80; ++column) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
                // Text whose foreground and background have the same palette index counts as
                // unseen, as do blanks. A probe may thus leave characters in cells as long as the
                // caller cannot see them.
                const bool invisible =
                    cell.chars[0] == 0 || cell.chars[0] == ' ' ||
                    (VTERM_COLOR_IS_INDEXED(&cell.fg) && VTERM_COLOR_IS_INDEXED(&cell.bg) &&
                     cell.fg.indexed.idx == cell.bg.indexed.idx);
                if (!invisible)
                    seen += static_cast<char>(cell.chars[0] < 128 ? cell.chars[0] : '?');
            }
        }
        return seen;
    }

  private:
    // The result of write is dropped on purpose; the ! is there because GCC still warns about an
    // unused result after a plain cast to void.
    void send(const std::string& bytes) const {
        if (!bytes.empty()) (void)!write(fd_, bytes.data(), bytes.size());
    }
    // Only DO TERMINAL-TYPE is answered, with WILL if there is a name to give and WONT if not.
    // Other offers and requests from the door get silence.
    void answer_telnet(std::uint8_t verb, std::uint8_t option) const {
        if (verb != telnet::DO || option != telnet::OPT_TTYPE) return;
        const std::uint8_t reply = kind_.terminal_type.empty() ? telnet::WONT : telnet::WILL;
        send(std::string{static_cast<char>(telnet::IAC), static_cast<char>(reply),
                         static_cast<char>(option)});
    }
    // Gives the name only when the collected bytes begin with the terminal type option followed by
    // SEND. The reply has the form IAC SB TTYPE IS name IAC SE.
    void answer_subnegotiation() const {
        if (subneg_.size() < 2 || static_cast<std::uint8_t>(subneg_[0]) != telnet::OPT_TTYPE ||
            subneg_[1] != telnet::TTYPE_SEND)
            return;
        std::string is{static_cast<char>(telnet::IAC), static_cast<char>(telnet::SB),
                       static_cast<char>(telnet::OPT_TTYPE), static_cast<char>(telnet::TTYPE_IS)};
        is += kind_.terminal_type;
        is += static_cast<char>(telnet::IAC);
        is += static_cast<char>(telnet::SE);
        send(is);
    }
    // The telnet client's part: commands answered, data left for the terminal.
    std::string strip_telnet(const char* bytes, std::size_t count) {
        std::string data;
        for (std::size_t i = 0; i < count; ++i) {
            const auto b = static_cast<std::uint8_t>(bytes[i]);
            // State 0 is plain data, 1 follows an IAC, 2 waits for the option of a verb, 3
            // collects a subnegotiation and 4 follows an IAC inside one. The state is a member, so
            // a command cut between two reads is still put together.
            switch (state_) {
                case 0:
                    if (b == telnet::IAC)
                        state_ = 1;
                    else
                        data.push_back(bytes[i]);
                    break;
                case 1:
                    if (b == telnet::SB) {
                        subneg_.clear();
                        state_ = 3;
                    } else if (b >= telnet::WILL) {
                        // WILL, WONT, DO and DONT are each followed by an option byte, so the verb
                        // is kept until that arrives.
                        verb_ = b;
                        state_ = 2;
                    } else
                        state_ = 0;
                    break;
                case 2:
                    answer_telnet(verb_, b);
                    state_ = 0;
                    break;
                case 3:
                    if (b == telnet::IAC)
                        state_ = 4;
                    else
                        subneg_.push_back(bytes[i]);
                    break;
                case 4:
                    // The answer can go out only here, once SE shows that the subnegotiation is
                    // complete.
                    if (b == telnet::SE) answer_subnegotiation();
                    state_ = 0;
                    break;
            }
        }
        return data;
    }
    void run() {
        // Sent before anything is read, so the early typing is on the line ahead of every answer
        // to the door's probe.
        send(kind_.typed_ahead);
        while (!done_) {
            pollfd p{fd_, POLLIN, 0};
            // The short timeout lets the loop notice done_ even when the door sends nothing.
            if (poll(&p, 1, 10) <= 0) continue;
            char buffer[512];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            // End of stream or an error ends the thread; stop() can still join it afterwards.
            if (n <= 0) return;
            const std::string data = kind_.telnet
                                         ? strip_telnet(buffer, static_cast<std::size_t>(n))
                                         : std::string(buffer, static_cast<std::size_t>(n));
            vterm_input_write(vt_, data.data(), data.size());
            char reply[256];
            // The terminal puts its cursor reports into an output buffer while it takes input.
            // They are drained for both kinds of client, and one that ignores the probe simply
            // throws them away.
            const std::size_t length = vterm_output_read(vt_, reply, sizeof reply);
            if (kind_.answers_probe) send(std::string(reply, length));
        }
    }

    int fd_;
    ClientKind kind_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    // Atomic because stop() sets it from the test's thread while run() reads it.
    std::atomic<bool> done_{false};
    int state_ = 0;
    std::uint8_t verb_ = 0;
    std::string subneg_;
    std::thread thread_;
};

class TerminalDetect : public LinesFixture {
  protected:
    void TearDown() override {
        // Ends the client's thread before the base fixture takes down the line and its
        // descriptors.
        client_.reset();
        LinesFixture::TearDown();
    }
    // Opens an auto line with this client on it; the line's profile and the caller's keys.
    TerminalProfile open_with(const ClientKind& kind, std::string* keys = nullptr) {
        int pair[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        fds = {pair[0], pair[1]};
        LineSpec spec;
        spec.kind = LineKind::fd;
        spec.fd = pair[0];
        spec.telnet = kind.telnet;
        spec.profile = TerminalProfile::detect;
        lines_configure(1, spec);
        // The client must be running before the port is opened, because detection happens during
        // the opening and needs someone at the far end to answer.
        client_.emplace(pair[1], kind);
        Line* line = line_open_port(1);
        const TerminalProfile profile = line_profile(1);
        // Whatever is still waiting as input after detection is what the program would see as
        // typing, so probe answers must not turn up here.
        if (keys) {
            std::uint8_t byte = 0;
            while (line->take_input(byte))
                keys->push_back(static_cast<char>(byte));
        }
        return profile;
    }
    // Kept after open_with returns so that a test can stop the client and inspect its screen.
    std::optional<ScriptedClient> client_;
};

TEST_F(TerminalDetect, AUtf8TerminalThatAnswersTheProbe) {
    std::string keys;
    EXPECT_EQ(open_with(client(true, true, false, "", "y"), &keys), TerminalProfile::utf8);
    EXPECT_EQ(keys, "y");  // typing before the first screen is kept
    client_->stop();
    EXPECT_EQ(client_->visible(), "");
}

// A terminal that answers speaks ANSI: CP437 bytes, and a clear that every ANSI terminal obeys.
TEST_F(TerminalDetect, ACp437BbsTerminalThatAnswersTheProbeGetsVt) {
    EXPECT_EQ(open_with(client(false, true)), TerminalProfile::vt);
    client_->stop();
    EXPECT_EQ(client_->visible(), "");
}

TEST_F(TerminalDetect, AClientThatAnswersNothingGetsCp437AfterTheWaitAndSeesNothing) {
    const auto start = std::chrono::steady_clock::now();
    // This client refuses to give a name and ignores the probe, so detection has nothing to go by
    // and must stop waiting by itself.
    EXPECT_EQ(open_with(client(false, false, true)), TerminalProfile::cp437);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    client_->stop();
    EXPECT_EQ(client_->visible(), "");
}

TEST_F(TerminalDetect, ATelnetClientThatNamesItsTerminal) {
    // An xterm behind a host's converter: bytes per column, a VT by name.
    EXPECT_EQ(open_with(client(false, true, true, "XTERM")), TerminalProfile::vt);
}

TEST_F(TerminalDetect, ATelnetClientThatNamesItsTerminalButIgnoresTheProbe) {
    // With no cursor report, the name alone decides.
    EXPECT_EQ(open_with(client(false, false, true, "xterm-256color")), TerminalProfile::vt);
}

TEST_F(TerminalDetect, ATelnetUtf8TerminalByItsProbe) {
    // The same name gives vt above; here the terminal's report shows that it decodes UTF-8, and
    // that outranks the name.
    EXPECT_EQ(open_with(client(true, true, true, "xterm-256color")), TerminalProfile::utf8);
}

TEST(TerminalDetectDecision, NameAnswerAndColumnStep) {
    const struct {
        std::optional<std::string> name;
        bool answered;
        std::optional<int> step;
        TerminalProfile profile;
    } cases[] = {
        {std::nullopt, true, 1, TerminalProfile::utf8},
        {std::nullopt, true, 2, TerminalProfile::vt},  // ANSI, a byte per column: CP437 bytes
        {std::nullopt, false, std::nullopt, TerminalProfile::cp437},  // silent: may be anything
        {"ANSI", true, 2, TerminalProfile::vt},
        {"syncterm", false, std::nullopt, TerminalProfile::cp437},
        {"xterm", true, 2, TerminalProfile::vt},
        {"LINUX", false, std::nullopt, TerminalProfile::vt},
        {"xterm", true, 1, TerminalProfile::utf8},
        {std::nullopt, true, 0, TerminalProfile::vt},             // a wrapped or odd answer
        {std::nullopt, true, std::nullopt, TerminalProfile::vt},  // one report, or two rows
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decide_terminal_profile(c.name, c.answered, c.step), c.profile)
            << c.name.value_or("(no name)") << " answered " << c.answered << " step "
            << c.step.value_or(-1);
    }
}

TEST(TerminalDetectDecision, ReportsComeOutOfTheTypingWholeOrSplit) {
    // Holds two cursor reports, for columns 1 and 2 of row 3, so the step is 2 - 1 = 1. The
    // cursor-up key, ESC [ A, begins just like a report and must stay in the typing.
    const std::string bytes = "a\x1b[3;1Rb\x1b[3;2R\x1b[Ac";
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        ProbeAnswers answers;
        std::string typed;
        // A cut inside a report leaves a piece that cannot be judged yet, so it has to be held
        // back until the next call completes it.
        answers.take(std::string_view(bytes).substr(0, cut), typed);
        answers.take(std::string_view(bytes).substr(cut), typed);
        answers.finish(typed);
        EXPECT_EQ(typed, "ab\x1b[Ac") << cut;
        EXPECT_EQ(answers.column_step(), 1) << cut;
    }
}

// Kilobytes of broken reports (too long to be any) keep only the first keys' worth as typing; the
// reports that follow them still count.
TEST(TerminalDetectDecision, NoiseInTheWaitPassesOnOnlyAFewKeys) {
    const std::string noise = "ab\x1b[" + std::string(2200, '1') + ";1R";
    ProbeAnswers answers;
    std::string typed;
    answers.take(noise, typed);
    answers.take("\x1b[3;1R\x1b[3;3R", typed);
    answers.finish(typed);
    EXPECT_EQ(typed, ("ab\x1b[" + std::string(20, '1')).substr(0, PROBE_TYPED_MAX));
    EXPECT_EQ(answers.column_step(), 2);
}

}  // namespace
