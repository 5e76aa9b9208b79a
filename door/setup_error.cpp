#include "door/setup_error.h"

#include <string>

#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/console/screen.h"
#include "platform/console/terminal_text.h"
#include "platform/error_stream.h"
#include "platform/process.h"

namespace {

constexpr std::int64_t SETUP_ERROR_PAUSE_MS = 2000;

}  // namespace

void setup_error(std::string_view message) {
    const std::string bells(2, ascii::BEL);
    screen_write(bells);
    screen_write("ERROR: ");
    screen_writeln(message);
    screen_write(bells);
    // Set-up ends before the console is ever shown, so the local screen alone would keep the
    // report from the sysop: a terminal that is surely not the caller's gets it as it is.
    terminal_text_write(
        {{TERMINAL_OWN_COLOUR, bells + "ERROR: " + std::string(message) + "\n" + bells}},
        error_stream_caller_streams());
    clock_pause(SETUP_ERROR_PAUSE_MS);
}

void setup_fatal(std::string_view message) {
    setup_error(message);
    end_program(0);
}
