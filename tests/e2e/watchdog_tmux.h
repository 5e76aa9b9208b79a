#pragma once
// The sysop's side of a call on a real terminal: the door runs in a tmux pane (80 x 25), the
// console on that pane, and the test reads the pane back. Each wait is for the text it expects,
// with a generous bound.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/shell_quote.h"
#include "tests/support/test_paths.h"

namespace watchdog_tmux {

namespace fs = std::filesystem;

inline std::string run(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// The SGR parameters that set the colours in effect where `text` starts in a captured row.
inline std::set<int> sgr_codes_before(const std::string& row, const std::string& text) {
    std::set<int> codes;
    const std::regex sgr("\x1b\\[([0-9;]*)m");
    const std::string prefix = row.substr(0, row.find(text));
    for (std::sregex_iterator it(prefix.begin(), prefix.end(), sgr), end; it != end; ++it) {
        std::istringstream parameters((*it)[1].str());
        for (std::string code; std::getline(parameters, code, ';');)
            if (!code.empty()) codes.insert(std::stoi(code));
    }
    return codes;
}

inline bool have_tmux() {
    return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

// A private tmux server: its own socket, no user configuration.
class Pane {
  public:
    explicit Pane(const std::string& name = "watchdog")
        : server_("tamble-" + name + "-" + std::to_string(getpid())) {}
    ~Pane() { run(tmux("kill-server") + " 2>/dev/null"); }

    void start(const std::string& directory, const std::string& command, int rows = 25,
               int columns = 80) {
        run(tmux("new-session -d -s door -x " + std::to_string(columns) + " -y " +
                 std::to_string(rows) + " " +
                 shell_quote("cd " + shell_quote(directory) + " && " + command +
                             "; echo EXIT=$?; sleep 600")));
    }
    void keys(const std::string& tmux_keys) { run(tmux("send-keys -t door " + tmux_keys)); }
    void type(const std::string& text) {
        run(tmux("send-keys -t door -l -- " + shell_quote(text)));
    }
    std::string text() { return run(tmux("capture-pane -p -t door")); }
    std::string title() { return run(tmux("display -p -t door '#{pane_title}'")); }
    // One row with its colours as tmux keeps them (SGR sequences).
    std::string row_with_colours(int row) {
        const std::string r = std::to_string(row - 1);
        return run(tmux("capture-pane -p -e -t door -S " + r + " -E " + r));
    }
    std::string row(int row) {
        std::istringstream lines(text());
        std::string line;
        for (int i = 0; i < row && std::getline(lines, line); ++i) {
        }
        return line;
    }

    bool wait_for(const std::function<bool()>& ready) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            if (ready()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool wait_text(const std::string& wanted) {
        return wait_for([&] { return text().find(wanted) != std::string::npos; });
    }
    bool wait_gone(const std::string& unwanted) {
        return wait_for([&] { return text().find(unwanted) == std::string::npos; });
    }

  private:
    std::string tmux(const std::string& arguments) {
        return "tmux -L " + server_ + " -f /dev/null " + arguments;
    }
    std::string server_;
};

class WatchdogTmux : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
        const fs::path source = source_dir();
        tamble_ = tamble_program().string();
        ASSERT_TRUE(fs::exists(tamble_)) << tamble_;
        ASSERT_TRUE(fs::exists(fs::path(source) / "data")) << source;
        char templ[] = "/tmp/tamble-watchdog-XXXXXX";
        dir_ = mkdtemp(templ);
        for (const auto& entry : fs::directory_iterator(fs::path(source) / "data"))
            fs::copy_file(entry.path(), fs::path(dir_) / entry.path().filename());
        std::ofstream(fs::path(dir_) / "TAMBLE.CTL", std::ios::binary)
            << "BBSTYPE LOCAL\r\nSTATUS ON\r\nSTATFORE 0\r\nSTATBACK 7\r\nINTERNAL\r\n";
    }
    void TearDown() override {
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }

    std::string door(const std::string& environment, const std::string& parameters) {
        return "env COMSPEC=/bin/sh PS1=SYSOP-SHELL: " + environment + " " +
               program_command(tamble_) + " " + parameters;
    }

    void wait_for_status_line() {
        ASSERT_TRUE(pane_.wait_for([&] {
            return pane_.row(25).find("- Node 1") != std::string::npos;
        })) << pane_.text();
    }

    // A local logon at the pane's terminal, on to the main menu.
    void start_at_menu() {
        pane_.start(dir_, door("TAMBLE_CONSOLE=auto", "/L"));
        ASSERT_TRUE(pane_.wait_text("Local Logon")) << pane_.text();
        pane_.keys("Enter");
        ASSERT_TRUE(pane_.wait_text("Instructions?")) << pane_.text();
        pane_.type("n");
        ASSERT_TRUE(pane_.wait_text("uit:")) << pane_.text();
        wait_for_status_line();
    }

    // A drop file that says "local" (COM0), as Linux BBS software writes for a caller it put on
    // the door's standard input/output; the run stops at the instructions question.
    void start_local_drop_file(const std::string& console) {
        std::ofstream(fs::path(dir_) / "DORINFO1.DEF", std::ios::binary)
            << "The Test BBS\r\nJORVA\r\nMELKE\r\nCOM0\r\n0 BAUD,N,8,1\r\n 0\r\nPAT\r\n"
               "CALLER\r\nTOWN\r\n2\r\n10\r\n60\r\n";
        std::ofstream(fs::path(dir_) / "TAMBLE.CTL", std::ios::binary)
            << "BBSTYPE RBBS\r\nSTATUS ON\r\nINTERNAL\r\n";
        pane_.start(dir_, door("TAMBLE_CONSOLE=" + console, "/N1"));
        ASSERT_TRUE(pane_.wait_text("Instructions?")) << pane_.text();
        // The sysop's status line only on a terminal declared the sysop's.
        if (console == "sysop") wait_for_status_line();
    }

    // The minutes the status line shows.
    int status_minutes() {
        const std::string time = pane_.row(25).substr(69);
        return std::atoi(time.c_str());
    }

    Pane pane_;
    std::string dir_;
    std::string tamble_;
};

}  // namespace watchdog_tmux
