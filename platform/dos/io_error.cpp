#include "platform/dos/io_error.h"

#include "platform/process.h"

void io_fail(int dos_error_number) {
    end_program(dos_error_number);
}
