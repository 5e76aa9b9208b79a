#include "tests/support/host_drop_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

std::string host_drop_file_dir(const std::string& host) {
    // The fixtures sit beside this file's folder when the environment does not say otherwise.
    const char* source = std::getenv("TAMBLE_SOURCE_DIR");
    const std::filesystem::path root =
        source != nullptr ? std::filesystem::path(source) / "tests"
                          : std::filesystem::path(__FILE__).parent_path().parent_path();
    return (root / "fixtures" / "hosts" / host).string() + "/";
}

std::string host_drop_file(const std::string& host, const std::string& name) {
    std::ifstream in(host_drop_file_dir(host) + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string with_line(const std::string& text, int number, const std::string& replacement) {
    std::size_t start = 0;
    for (int line = 1; line < number && start != std::string::npos; ++line) {
        start = text.find('\n', start);
        if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos) return text;
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    return text.substr(0, start) + replacement + text.substr(end);
}
