#pragma once
// Runs a piece of a test in a child process, so that a file-size limit, dropped privileges or a
// kill touch only that child. The result is the child's exit code, or 128 plus the signal that
// ended it.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>

#include "platform/process.h"

struct ChildLimits {
    // Bytes a file may grow to (the "disk" is full beyond it); 0 for no limit.
    rlim_t file_size_limit = 0;
    // Runs as an unprivileged user when the tests run as root, so that read-only means read-only.
    bool unprivileged = false;
};

// The user id an unprivileged child takes when the tests run as root.
inline constexpr uid_t NOBODY = 65534;

inline int exit_status_code(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// `body` returns the child's exit code; end_program inside it (in test mode) gives its own.
inline int run_in_child(const std::function<int()>& body, ChildLimits limits = {}) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (limits.unprivileged && geteuid() == 0) {
            if (setgid(NOBODY) != 0 || setuid(NOBODY) != 0) _exit(126);
        }
        if (limits.file_size_limit != 0) {
            const rlimit limit{limits.file_size_limit, limits.file_size_limit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        int code = 0;
        try {
            code = body();
        } catch (const ProgramEnded& ended) {
            code = ended.code;
        }
        _exit(code);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return exit_status_code(status);
}
