#include "platform/error_stream.h"

#include <unistd.h>

#include <string>
#include <vector>

namespace {
bool (*holder)() = nullptr;
void (*copy_to)(std::string_view) = nullptr;
std::vector<StreamIdentity> (*caller_streams_now)() = nullptr;

// Enough for every start-up failure and warning of a run; a flood beyond it is not kept.
constexpr std::size_t HELD_LINES_MAX = 32;

std::vector<std::string>& held() {
    static std::vector<std::string> lines;
    return lines;
}

void write_all(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n <= 0) return;  // nobody reads standard error: nothing to be done about it
        done += static_cast<std::size_t>(n);
    }
}

bool on_callers_screen() {
    const std::vector<StreamIdentity> streams = error_stream_caller_streams();
    return !streams.empty() && may_be_any_of(identity_of_descriptor(STDERR_FILENO), streams);
}
}  // namespace

void error_stream_line(std::string_view text) {
    // Taken out while it runs: a log that cannot be written says so here, once, and no more.
    if (auto* copy = copy_to) {
        copy_to = nullptr;
        copy(text);
        copy_to = copy;
    }
    if (on_callers_screen()) return;
    std::string line(text);
    line.push_back('\n');
    if (!holder || !holder()) {
        write_all(line);
        return;
    }
    if (held().size() < HELD_LINES_MAX) held().push_back(std::move(line));
}

void error_stream_set_holder(bool (*holding)()) {
    holder = holding;
}

void error_stream_set_copy(void (*copy)(std::string_view line)) {
    copy_to = copy;
}

void error_stream_flush() {
    for (const std::string& line : held())
        write_all(line);
    held().clear();
}

void error_stream_set_caller_streams(std::vector<StreamIdentity> (*caller_streams)()) {
    caller_streams_now = caller_streams;
}

std::vector<StreamIdentity> error_stream_caller_streams() {
    return caller_streams_now != nullptr ? caller_streams_now() : std::vector<StreamIdentity>{};
}
