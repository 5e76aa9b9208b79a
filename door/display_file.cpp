#include "door/display_file.h"

#include <string>

#include "door/terminal.h"
#include "platform/dos/dos_files.h"

// Placeholder until the paged display lands: the file as it stands, up to a control-Z.
void door_show_file(std::string_view name) {
    std::string contents;
    if (dos_read_file(name, contents) != 0) {
        door_writeln("File " + std::string(name) + " missing - please inform sysop");
        return;
    }
    const bool saved_ansi = terminal.local_ansi;
    terminal.local_ansi = true;
    door_write(contents.substr(0, contents.find('\x1a')));
    terminal.local_ansi = saved_ansi;
    door_fore(terminal.default_fore);
}
