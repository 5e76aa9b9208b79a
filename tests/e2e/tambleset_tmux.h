#pragma once
// Drives a whole program in a detached tmux session of 80x25: keys typed as the sysop types
// them, the pane read back as text, and the program's exit status. Every wait is for something
// the test expects to see, bounded, never a fixed sleep.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/shell_quote.h"
#include "tests/support/test_paths.h"
#include "tests/support/whole_file.h"

namespace tambleset_e2e {

// Generous, for a loaded machine under the sanitizers.
inline constexpr std::chrono::seconds WAIT_BOUND{30};
inline constexpr std::size_t SCREEN_WIDTH = 80;

inline std::string run_output(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

inline bool tmux_available() {
    return std::system("tmux -V >/dev/null 2>&1") == 0;
}

class TmuxProgram {
  public:
    // Starts `program` (with `arguments`, already quoted) in `work_dir`.
    TmuxProgram(const std::filesystem::path& program, const std::filesystem::path& work_dir,
                const std::string& arguments = "", const std::string& environment = "") {
        std::random_device random;
        socket_ = "tamble-e2e-" + std::to_string(random()) + std::to_string(random());
        // The exit status comes back as the pane's title, written on the terminal after the
        // program's last byte: tmux reads the terminal in order, so once the title has it, the
        // pane shows all the program wrote. (A file written beside the pane could be seen before
        // tmux had drawn the program's closing output.)
        const std::string inner = "cd " + shell_quote(work_dir.string()) + " && " + environment +
                                  " " + program_command(program) + " " + arguments +
                                  "; printf '\\033]2;" + std::string(EXIT_TITLE) +
                                  "%d\\033\\\\' $?" +
                                  // The pane stays, so that what the program leaves on the
                                  // terminal when it ends can be read.
                                  "; exec sleep 600";
        const std::string command = tmux() +
                                    " new-session -d -x 80 -y 25 -s main -e LANG=C.UTF-8 " +
                                    "-e TERM=xterm-256color " + shell_quote(inner);
        started_ = std::system(command.c_str()) == 0;
    }
    ~TmuxProgram() { std::system((tmux() + " kill-server >/dev/null 2>&1").c_str()); }
    TmuxProgram(const TmuxProgram&) = delete;
    TmuxProgram& operator=(const TmuxProgram&) = delete;

    bool started() const { return started_; }

    // Types text literally; "\r" is Enter.
    void type(std::string_view keys) {
        std::string run;
        auto flush = [&] {
            if (run.empty()) return;
            // "--": an answer such as -1 is text to type, not a flag of send-keys.
            std::system((tmux() + " send-keys -t main -l -- " + shell_quote(run)).c_str());
            run.clear();
        };
        for (char c : keys) {
            if (c == '\r') {
                flush();
                std::system((tmux() + " send-keys -t main Enter").c_str());
            } else {
                run += c;
            }
        }
        flush();
    }

    // The pane's 25 rows as UTF-8 text, trailing blanks kept off.
    std::vector<std::string> rows() const {
        std::vector<std::string> lines;
        std::istringstream in(run_output(tmux() + " capture-pane -p -t main 2>/dev/null"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        lines.resize(25);
        return lines;
    }
    std::string screen_text() const {
        std::string text;
        for (const std::string& row : rows())
            text += row + "\n";
        return text;
    }

    // Waits until the pane shows `text` somewhere; false after the bound.
    bool wait_for(std::string_view text) const {
        return wait_until([&] { return screen_text().find(text) != std::string::npos; });
    }
    // Waits until the pane no longer shows `text`.
    bool wait_gone(std::string_view text) const {
        return wait_until([&] { return screen_text().find(text) == std::string::npos; });
    }
    // Waits until row `row` (1-based) holds `text` from column `column` (1-based, ASCII rows).
    bool wait_for_at(int column, int row, std::string_view text) const {
        return wait_until([&] {
            // The pane comes back without trailing blanks; a prompt ends with one.
            const std::string line =
                rows()[static_cast<std::size_t>(row - 1)] + std::string(SCREEN_WIDTH, ' ');
            return line.size() >= static_cast<std::size_t>(column - 1) &&
                   line.compare(static_cast<std::size_t>(column - 1), text.size(), text) == 0;
        });
    }
    // The program's exit status once it has ended and the pane shows all it wrote, -1 if it did
    // not end within the bound.
    int wait_exit() const {
        std::string title;
        if (!wait_until([&] {
                title = run_output(tmux() + " display -p -t main '#{pane_title}' 2>/dev/null");
                return title.starts_with(EXIT_TITLE);
            }))
            return -1;
        return std::atoi(title.c_str() + EXIT_TITLE.size());
    }

  private:
    std::string tmux() const { return "tmux -u -f /dev/null -L " + socket_; }

    template <typename Ready>
    bool wait_until(Ready ready) const {
        const auto deadline = std::chrono::steady_clock::now() + WAIT_BOUND;
        while (!ready()) {
            if (std::chrono::steady_clock::now() > deadline) {
                std::fputs(diagnose().c_str(), stderr);
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    // What a wait that ran out leaves to go on: the pane's terminal modes, and who holds the
    // pane's terminal and where each one sleeps.
    std::string diagnose() const {
        std::string tty = run_output(tmux() + " display -p -t main '#{pane_tty}' 2>/dev/null");
        tty = tty.substr(0, tty.find('\n'));
        if (tty.empty()) return "no pane terminal\n";
        const std::string quoted = shell_quote(tty);
        return run_output("echo 'pane terminal " + tty + ":'; stty -a -F " + quoted +
                          " 2>&1; for p in /proc/[0-9]*; do"
                          " if ls -l $p/fd 2>/dev/null | grep -q -e " +
                          shell_quote(" -> " + tty + "$") +
                          "; then echo \"held by ${p#/proc/} $(tr '\\0' ' ' < $p/cmdline)"
                          " waiting in $(cat $p/wchan)\"; fi; done");
    }

    static constexpr std::string_view EXIT_TITLE = "tamble-e2e-exit:";

    std::string socket_;
    bool started_ = false;
};

// A scratch directory for one run.
class ScratchDir {
  public:
    ScratchDir() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("tambleset-e2e-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, std::string_view contents) const {
        std::ofstream(path_ / name, std::ios::binary) << contents;
    }
    std::string read(const std::string& name) const { return read_whole_file(path_ / name); }
    bool has(const std::string& name) const { return std::filesystem::exists(path_ / name); }
    bool empty() const { return std::filesystem::is_empty(path_); }

  private:
    std::filesystem::path path_;
};

}  // namespace tambleset_e2e
