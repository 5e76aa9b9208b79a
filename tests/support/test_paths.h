#pragma once
// Where the tests find the build and the source tree: from the environment (ctest sets
// TAMBLE_BUILD_DIR, `make test` also TAMBLE_SOURCE_DIR), else from where this test program and
// this header stand.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/shell_quote.h"

// The build directory: the one holding this test program (its folder's parent) by default.
inline std::filesystem::path build_dir() {
    if (const char* build = std::getenv("TAMBLE_BUILD_DIR"); build != nullptr && *build != 0)
        return build;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : self.parent_path().parent_path();
}

// The source tree: the one this header belongs to (tests/support/) by default.
inline std::filesystem::path source_dir() {
    if (const char* source = std::getenv("TAMBLE_SOURCE_DIR"); source != nullptr && *source != 0)
        return source;
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

// The door program of the build.
inline std::filesystem::path tamble_program() {
    return build_dir() / "game" / "tamble";
}

// A cross build's programs run through the emulator that ctest runs the tests with, since an
// emulated program cannot be started directly where the kernel has no binfmt entry for it.
// The build gives its full path as TAMBLE_TEST_EMULATOR; it is empty for a native build.
inline std::string program_emulator() {
    return TAMBLE_TEST_EMULATOR;
}

// A program of the build as the first words of a shell command, quoted.
inline std::string program_command(const std::filesystem::path& program) {
    const std::string emulator = program_emulator();
    return (emulator.empty() ? std::string() : shell_quote(emulator) + " ") +
           shell_quote(program.string());
}
