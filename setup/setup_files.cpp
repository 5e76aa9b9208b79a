#include "setup/setup_files.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/screen.h"
#include "platform/dos/dos_files.h"
#include "platform/pc_text.h"
#include "setup/control_lines.h"
#include "setup/save_summary.h"
#include "setup/setup_answers.h"
#include "setup/setup_screen.h"

namespace {

std::string_view dos_error_name(int dos_error) {
    switch (dos_error) {
        case dos_error::FILE_NOT_FOUND:
            return "file not found";
        case dos_error::PATH_NOT_FOUND:
            return "path not found";
        case dos_error::TOO_MANY_OPEN_FILES:
            return "too many open files";
        case dos_error::ACCESS_DENIED:
            return "access denied";
        case dos_error::DISK_READ_ERROR:
            return "disk read error";
        case dos_error::DISK_WRITE_ERROR:
            return "disk write error";
        default:
            return "input/output error";
    }
}

// The report stays on the screen, and goes to standard error once the terminal is given back,
// so that it outlives a host terminal that clears its screen on the way out.
[[noreturn]] void fail_file(std::string_view verb, std::string_view name, int dos_error) {
    const std::string report = file_failure_text(verb, name, dos_error);
    write_colored(pc_colour::LIGHT_RED, report);
    screen_writeln("");
    screen_set_cursor(CursorShape::Underline);
    console_close();
    std::fprintf(stderr, "tambleset: %s\n", report.c_str());
    finish_setup(dos_error != 0 ? dos_error : dos_error::DISK_WRITE_ERROR);
}

// The sysop's own lines of the control file there now. A file that is there but cannot be read
// ends the save before anything is written: replacing it would lose those lines unseen.
std::vector<std::string> control_lines_to_keep() {
    std::string text;
    const int error = dos_read_file("TAMBLE.CTL", text, SETUP_FILE_LIMIT);
    if (error == dos_error::FILE_NOT_FOUND || error == dos_error::PATH_NOT_FOUND) return {};
    if (error != dos_error::NONE) {
        clear_setup_screen();
        fail_file("read", "TAMBLE.CTL", error);
    }
    return kept_control_lines(text);
}

void write_setup_file(std::string_view name, std::string_view contents) {
    const int error = dos_replace_file(name, contents);
    if (error != dos_error::NONE) fail_file("write", name, error);
}

}  // namespace

std::string file_failure_text(std::string_view verb, std::string_view name, int dos_error) {
    std::string text = "ERROR: could not ";
    text += verb;
    text += ' ';
    text += name;
    text += ": ";
    text += dos_error_name(dos_error);
    text += " (DOS error " + pc_decimal(dos_error) + ")";
    return text;
}

void save_configuration() {
    std::vector<std::string> kept_lines;
    if (setup_answers.configured) {
        kept_lines = control_lines_to_keep();
        if (!confirm_save(setup_answers, kept_lines)) return;
    }
    clear_setup_screen();
    if (setup_answers.configured) {
        // Both files first: "Configuration Saved." only once it is true.
        write_setup_file("TAMBLE.CTL", control_file_text(setup_answers, kept_lines));
        write_setup_file("TAMBLE.CFG", settings_file_text(setup_answers));
        show_bullet_message(" Configuration Saved.");
    }
    show_completed();
    finish_setup(0);
}

void reset_scores() {
    write_at(1, 20, pc_colour::LIGHT_RED, "Are you sure [y/N]");
    screen_writeln("");
    const char key = static_cast<char>(read_key_press());
    if (key != 'Y' && key != 'y') return;
    for (std::string_view name : SCORE_FILES) {
        if (!file_exists(name)) continue;
        const int error = dos_delete_file(name);
        if (error != dos_error::NONE) fail_file("delete", name, error);
    }
}
