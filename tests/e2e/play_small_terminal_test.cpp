// `make play` in the terminal windows people have: the door laid out by tools/make-play-dir.sh
// and started as `make play` starts it, in a tmux pane of 80x24 (played: the status line in the
// pane's title) and of 60x20 (the size notice, left with Q), and the terminal given back after.

#include "tests/e2e/watchdog_tmux.h"

namespace {

using namespace watchdog_tmux;

class PlaySmallTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
        char templ[] = "/tmp/tamble-play-XXXXXX";
        dir_ = mkdtemp(templ);
        play_ = (fs::path(dir_) / "play").string();
        const std::string layout = "cd " + shell_quote(source_dir().string()) +
                                   " && sh tools/make-play-dir.sh " +
                                   shell_quote(build_dir().string()) + " " + shell_quote(play_);
        ASSERT_EQ(std::system(layout.c_str()), 0) << layout;
        // The fast clock must not end a slow test run for inactivity.
        std::ofstream(fs::path(play_) / "TAMBLE.CTL", std::ios::app | std::ios::binary)
            << "INACTIVITY 0\r\n";
    }
    void TearDown() override {
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }
    // The program as `make play` runs it, then its exit code and the terminal's line mode.
    std::string command(const std::string& program) {
        return "env TAMBLE_CLOCK_RATE=20 " + program +
               "; echo EXIT=$?; stty -a | tr ' ' '\\n' | "
               "grep -x -e icanon -e echo -e -icanon -e -echo | tr '\\n' ' '; echo";
    }
    // A whole game takes many screens: a bound for all of them, generous for a loaded machine.
    static bool play_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // The pane without its prompt row, where the prompts and the messages come and go.
    static std::string board(const std::string& pane) {
        std::istringstream rows(pane);
        std::string kept;
        for (std::string row; std::getline(rows, row);)
            if (row.find("igher, [L]ower,") == std::string::npos) kept += row + "\n";
        return kept;
    }
    static void expect_restored(Pane& pane) {
        ASSERT_TRUE(pane.wait_text("EXIT=0")) << pane.text();
        ASSERT_TRUE(pane.wait_text("icanon echo")) << pane.text();
    }

    Pane pane_;
    std::string dir_;
    std::string play_;
};

TEST_F(PlaySmallTerminal, AGameIsPlayedAt80x24WithTheStatusLineInTheTitle) {
    pane_.start(play_, command(program_command("./tamble") + " /L"), 24);
    ASSERT_TRUE(pane_.wait_text("Local Logon")) << pane_.text();
    pane_.keys("Enter");
    ASSERT_TRUE(pane_.wait_text("Instructions?")) << pane_.text();
    pane_.type("n");
    ASSERT_TRUE(pane_.wait_text("uit:")) << pane_.text();
    EXPECT_TRUE(pane_.wait_for([&] { return pane_.title().find("- Node 1") != std::string::npos; }))
        << pane_.title();
    pane_.type("p");
    // One whole game: a bet of 10 before each guess, Higher every time.
    int guesses = 0;
    ASSERT_TRUE(play_until([&] {
        const std::string shown = pane_.text();
        if (shown.find("Place your bet") != std::string::npos) {
            pane_.type("10");
            pane_.keys("Enter");
            pane_.wait_gone("Place your bet");
        } else if (shown.find("igher, [L]ower,") != std::string::npos) {
            pane_.type("h");  // the guess, and in the bonus round its guesses too
            ++guesses;
            // The same prompt is back for the next guess once the message between has gone, a
            // moment at the fast clock that a look at the pane can miss; the card dealt stays.
            pane_.wait_for([&] { return board(pane_.text()) != board(shown); });
        }
        return guesses >= 8 && shown.find("lay Game") != std::string::npos;
    })) << pane_.text();
    ASSERT_TRUE(pane_.wait_text("lay Game")) << pane_.text();
    pane_.type("q");
    // The score screens on the way out, each with its key.
    ASSERT_TRUE(play_until([&] {
        const std::string shown = pane_.text();
        if (shown.find("EXIT=") != std::string::npos) return true;
        if (shown.find("ANY KEY") != std::string::npos) {
            pane_.type("x");
            pane_.wait_for([&] { return pane_.text() != shown; });
        }
        return false;
    })) << pane_.text();
    expect_restored(pane_);
}

TEST_F(PlaySmallTerminal, TheSizeNoticeSaysHowToLeaveAndQLeavesAtOnce) {
    const struct {
        const char* server;
        std::string program;
    } programs[] = {{"small-door", program_command("./tamble") + " /L"},
                    {"small-setup", program_command("./tambleset")}};
    for (const auto& [server, program] : programs) {
        Pane pane(server);  // a server of its own: one that just ended may still hold its socket
        pane.start(play_, command(program), 20, 60);
        ASSERT_TRUE(pane.wait_text("press Q to leave")) << program << "\n" << pane.text();
        pane.type("q");
        expect_restored(pane);
    }
}

}  // namespace
