#pragma once
// execve of a program of the build from a forked test process, through the cross build's
// emulator where there is one (test_paths.h).

#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/test_paths.h"

// argv[0] is the program itself; returns only when the exec failed.
inline int exec_program(const std::string& program, std::vector<char*> argv, char* const envp[]) {
    static constexpr const char* emulator = TAMBLE_TEST_EMULATOR;
    if (*emulator == 0) return execve(program.c_str(), argv.data(), envp);
    argv.insert(argv.begin(), const_cast<char*>(emulator));
    return execve(emulator, argv.data(), envp);
}
