/*
 * Runs the door inside the process guard, switches first, so that one which ends the program does
 * so before the log, the door and the game start.
 */
#include <string>

#include "door/door_log.h"
#include "door/door_start.h"
#include "game/program_switches.h"
#include "game/session.h"
#include "game/version.h"
#include "platform/process.h"

namespace {
void run_door() {
    handle_program_switches();
    door_log_program("Tamble " + std::string(TAMBLE_VERSION));
    door_program_start();
    run_game();
}
}  // namespace

int main(int argc, char** argv) {
    process_init(argc, argv);
    process_run_guarded(run_door);
    end_program(0);
}
