#include "platform/dos/io_error.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "platform/dos/dos_files.h"
#include "platform/process.h"

namespace {

// A report for a terminal waits until the program gives the terminal back: written at once, it
// would land in the middle of the console's picture or of the caller's raw-mode stream. The
// restorer that writes it may run from a crash signal, so it waits in a fixed buffer, with CR LF
// line ends, which read right whichever mode the terminal is in by then.
char held[4096];
std::size_t held_length = 0;

void write_held_reports() {
    std::size_t done = 0;
    while (done < held_length) {
        const ssize_t n = write(STDERR_FILENO, held + done, held_length - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    held_length = 0;
}

void hold(const std::string& text) {
    process_add_restorer(write_held_reports);
    const std::string line = text + "\r\n";
    const std::size_t length = std::min(line.size(), sizeof held - held_length);
    line.copy(held + held_length, length);
    held_length += length;
}

void write_now(const std::string& line) {
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

std::string io_failure_text(std::string_view path, std::string_view operation,
                            std::string_view reason) {
    std::string full(path);
    if (!full.starts_with('/')) {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) != nullptr) full = std::string(cwd) + "/" + full;
    }
    std::string text = "tamble: cannot ";
    text.append(operation);
    text += ' ';
    text += full;
    text += ": ";
    text.append(reason);
    return text;
}

void report_io_failure(std::string_view path, std::string_view operation, std::string_view reason) {
    const std::string text = io_failure_text(path, operation, reason);
    if (isatty(STDERR_FILENO))
        hold(text);
    else
        write_now(text + "\n");
}

void report_dos_failure() {
    const DosFailure& failure = dos_last_failure();
    report_io_failure(failure.path, failure.operation, failure.reason);
}

void io_fail(int dos_error_number) {
    end_program(dos_error_number);
}
