#include "door/door_start.h"
#include "game/session.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    process_init(argc, argv);
    door_program_start();
    run_game();
    end_program(0);
}
