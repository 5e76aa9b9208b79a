/*
 * Prints the message on the local screen between two pairs of bells and then waits, so that it can
 * be read before set-up goes on or the program ends.
 */
#include "door/setup_error.h"

#include <string>

#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/console/screen.h"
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
    clock_pause(SETUP_ERROR_PAUSE_MS);
}

void setup_fatal(std::string_view message) {
    setup_error(message);
    end_program(0);
}
