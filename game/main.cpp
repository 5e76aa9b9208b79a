#include "game/session.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    process_init(argc, argv);
    run_game();
    end_program(0);
}
