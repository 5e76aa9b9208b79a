/*
 * Finds host fixtures under the source tree and edits lines in memory, leaving the files on disk
 * unchanged.
 */
#include "tests/support/host_drop_files.h"

#include <algorithm>

#include "tests/support/test_paths.h"
#include "tests/support/whole_file.h"

std::string host_drop_file_dir(const std::string& host) {
    return (source_dir() / "tests" / "fixtures" / "hosts" / host).string() + "/";
}

std::string host_drop_file(const std::string& host, const std::string& name) {
    return read_whole_file(host_drop_file_dir(host) + name);
}

std::string with_line(const std::string& text, int number, const std::string& replacement) {
    std::size_t start = 0;
    for (int line = 1; line < number && start != std::string::npos; ++line) {
        start = text.find('\n', start);
        if (start != std::string::npos) ++start;
    }
    // Too few newlines: unchanged. Text ending in one still has an empty last line to fill.
    if (start == std::string::npos) return text;
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    return text.substr(0, start) + replacement + text.substr(end);
}
