#include "door/display_file.h"

#include <string>

#include "door/door_info.h"
#include "door/door_log.h"
#include "door/terminal.h"
#include "platform/ascii.h"
#include "platform/console/screen.h"
#include "platform/dos/dos_files.h"
#include "serial/port.h"

namespace {

constexpr char PAUSE_KEY = ascii::CTRL_S;
constexpr char ABORT_KEY = ascii::CTRL_K;
constexpr char BREAK_KEY = ascii::CTRL_C;
// The caller sees the prompt after every 23 line feeds.
constexpr int PROMPT_AT_LINE = 24;
constexpr std::string_view PAGE_PROMPT = "Continue,Stop,Non-stop ? ";
// One more than the prompt is long, so the caller's cursor surely reaches its start.
constexpr std::size_t PROMPT_BACKSPACES = 26;
// Screen and text files are a few KB, rarely a few hundred; this would take a 115200 bps line
// over twenty minutes, and bounds what a display holds in memory.
constexpr std::size_t SCREEN_FILE_LIMIT = 16 << 20;

// The terminal settings a display changes, put back on every way out.
class DisplaySettings {
  public:
    DisplaySettings() : more_enabled_(terminal.more_enabled), local_ansi_(terminal.local_ansi) {
        terminal.more_enabled = false;
        terminal.local_ansi = true;
    }
    ~DisplaySettings() {
        terminal.more_enabled = more_enabled_;
        terminal.local_ansi = local_ansi_;
    }
    DisplaySettings(const DisplaySettings&) = delete;
    DisplaySettings& operator=(const DisplaySettings&) = delete;

  private:
    bool more_enabled_;
    bool local_ansi_;
};

struct PageAnswer {
    bool stop = false;
    bool nonstop = false;
};

PageAnswer page_prompt() {
    door_write(PAGE_PROMPT);
    const char answer = door_read_key();
    door_write(std::string(PROMPT_BACKSPACES, ascii::BS));
    screen_clear_eol();
    return {answer == 'S' || answer == 's', answer == 'N' || answer == 'n'};
}

// Shows the file; false when it was missing or the display was aborted, which leave the colour
// as it stands.
bool show_contents(std::string_view name) {
    std::string contents;
    if (dos_read_file(name, contents, SCREEN_FILE_LIMIT) != dos_error::NONE) {
        report_io_failure();
        door_writeln("File " + std::string(name) + " missing - please inform sysop");
        return false;
    }
    bool nonstop = false;
    bool stopped = false;
    int page_lines = 1;
    char control_key = ' ';
    char last = 0;
    std::size_t pos = 0;
    while (pos < contents.size() && contents[pos] != ascii::SUB && !stopped) {
        if (last == ascii::LF && !nonstop) ++page_lines;
        if (page_lines == PROMPT_AT_LINE && !nonstop) {
            page_lines = 1;
            const PageAnswer answer = page_prompt();
            stopped = answer.stop;
            nonstop = answer.nonstop;
        }
        last = contents[pos++];
        if (door_key_waiting()) control_key = door_read_key();
        if (control_key == PAUSE_KEY) control_key = door_read_key();
        if (control_key == ABORT_KEY || control_key == BREAK_KEY) {
            if (!door_info.local_mode) port_purge_output();
            door_writeln("");
            return false;
        }
        if (!stopped) door_write(std::string_view(&contents[pos - 1], 1));
    }
    return true;
}

}  // namespace

void door_show_file(std::string_view name) {
    bool complete = false;
    {
        const DisplaySettings settings;
        complete = show_contents(name.substr(0, DOOR_STRING_LENGTH));
    }
    if (complete) door_fore(terminal.default_fore);
}
