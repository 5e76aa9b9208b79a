#include "platform/process.h"

int main(int argc, char** argv) {
    process_init(argc, argv);
    end_program(0);
}
