#include "door/setup_error.h"

#include <cstdio>
#include <string>

#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/console/console.h"
#include "platform/console/screen.h"
#include "platform/process.h"

namespace {

constexpr std::int64_t SETUP_ERROR_PAUSE_MS = 2000;

// BBS software logs a door's standard error; the console's own terminal is left alone.
void report_to_error_stream(std::string_view message) {
    if (console_attached()) return;
    std::string line = "ERROR: ";
    line.append(message);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

void setup_error(std::string_view message) {
    report_to_error_stream(message);
    const std::string bells(2, ascii::BEL);
    screen_write(bells);
    screen_write("ERROR: ");
    screen_writeln(message);
    screen_write(bells);
    clock_pause(SETUP_ERROR_PAUSE_MS);
}

void setup_fatal(std::string_view message) {
    setup_error(message);
    end_program(0);
}
