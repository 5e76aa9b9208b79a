#include "platform/dos/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/dos/dos_files.h"
#include "platform/dos/owned_links.h"
#include "platform/error_stream.h"

namespace {
// Far below the size that one append to a local file system writes whole.
constexpr std::size_t LOG_LINE_MAX = 1000;

std::string log_name;
bool failure_reported = false;

void report_failure_once(const std::string& path, int err) {
    if (failure_reported) return;
    failure_reported = true;
    error_stream_line("tamble: cannot write the log " + path + ": " +
                      (err == EACCES ? PLANTED_LINK_REASON : std::strerror(err)) +
                      "; the door runs on without it");
}
}  // namespace

void log_file_set(std::string_view dos_name) {
    log_name = std::string(dos_name);
}

void log_file_append(std::string_view text) {
    if (log_name.empty()) return;
    std::string line(text.substr(0, LOG_LINE_MAX));
    // A caller's name or a file's bytes must not start new lines or reach the sysop's terminal
    // as commands: not as C0 controls, nor as C1 (155 is CSI, 133 a new line) on a terminal that
    // honours 8-bit controls, nor as their UTF-8 forms.
    for (char& c : line) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code >= 127) c = '.';
    }
    line.push_back('\n');
    const std::string path = dos_resolve(log_name);
    // Non-blocking: a FIFO without a reader in the log's place must not stop the call.
    const int fd = open_for_writing(
        path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0) {
        report_failure_once(path, errno);
        return;
    }
    const ssize_t written = write(fd, line.data(), line.size());
    const int err = written < 0 ? errno : ENOSPC;
    if (written != static_cast<ssize_t>(line.size())) report_failure_once(path, err);
    close(fd);
}

void log_file_reset() {
    log_name.clear();
    failure_reported = false;
}
