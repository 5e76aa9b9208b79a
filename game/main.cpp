/*
 * Sets up the process, lets the switches end the program early, then starts the door and runs the
 * game.
 */
#include <string>

#include "door/door_log.h"
#include "door/door_start.h"
#include "game/program_switches.h"
#include "game/session.h"
#include "game/version.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    process_init(argc, argv);
    handle_program_switches();
    door_log_program("Tamble " + std::string(TAMBLE_VERSION));
    door_program_start();
    run_game();
    end_program(0);
}
