#pragma once
// What /proc says of the door's children: which run a command, and what their descriptors name;
// and a bounded wait for a condition the test cannot be told of.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

// A process's /proc stat line, or "" once it has gone: any process of the machine may end
// between the listing of /proc and the read (ESRCH), which a stream would throw for.
inline std::string proc_stat_text(pid_t pid) {
    const int fd = open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    char buffer[1024];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
}

inline char process_state(pid_t pid) {
    const std::string text = proc_stat_text(pid);
    const std::size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

template <typename Condition>
inline bool within_bound(Condition done) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The children of `parent` running `command`.
inline std::vector<pid_t> children_running(pid_t parent, const std::string& command) {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return found;
    while (const dirent* entry = readdir(proc)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        const std::string text = proc_stat_text(pid);
        const std::size_t open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(text.substr(close + 2));
        char state = 0;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent && text.substr(open + 1, close - open - 1) == command)
            found.push_back(pid);
    }
    closedir(proc);
    return found;
}

// Every open descriptor of `pid`, with what it names.
inline std::map<int, std::string> descriptors_of(pid_t pid) {
    std::map<int, std::string> named;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* fds = opendir(folder.c_str());
    if (fds == nullptr) return named;
    while (const dirent* entry = readdir(fds)) {
        if (entry->d_name[0] == '.') continue;
        char target[256] = {};
        const ssize_t n =
            readlink((folder + "/" + entry->d_name).c_str(), target, sizeof target - 1);
        named[std::atoi(entry->d_name)] =
            n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "?";
    }
    closedir(fds);
    return named;
}
