/*
 * Turns a failed file operation into one line of text, or into the program's exit.
 */
#include "platform/dos/io_error.h"

#include "platform/process.h"

std::string io_failure_text(const DosFailure& failure) {
    return "cannot " + failure.operation + " " + dos_absolute_path(failure.path) + ": " +
           failure.reason;
}

void io_fail(int dos_error_number) {
    end_program(dos_error_number);
}
