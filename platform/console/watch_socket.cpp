#include "platform/console/watch_socket.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace {
// Larger than any screen message (50 rows of two-byte cells and a header).
constexpr std::size_t MAX_MESSAGE = 16384;

bool directory_is_private(int fd, bool owner, std::string& why) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        why = std::string("cannot look at it: ") + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        why = "it is not a directory";
        return false;
    }
    // The door's own user makes it; a watcher of that user or root may use it.
    if (info.st_uid != geteuid() && (owner || geteuid() != 0)) {
        why = "it belongs to another user (" + watch_user_name(info.st_uid) + ")";
        return false;
    }
    // Ours: whatever let others in is taken away again.
    if (owner && (info.st_mode & 077) != 0 && fchmod(fd, 0700) != 0) {
        why = std::string("others may enter it and it cannot be closed to them: ") +
              std::strerror(errno);
        return false;
    }
    return true;
}
}  // namespace

int watch_open_directory(bool create, std::string& why) {
    if (create && mkdir(WATCH_DIRECTORY, 0700) != 0 && errno != EEXIST) {
        why = std::string("cannot make ") + WATCH_DIRECTORY + ": " + std::strerror(errno);
        return -1;
    }
    // No link is followed: a link planted there by another user would lead elsewhere.
    const int fd = open(WATCH_DIRECTORY, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        why = std::string("cannot open ") + WATCH_DIRECTORY + ": " + std::strerror(errno);
        return -1;
    }
    std::string reason;
    if (!directory_is_private(fd, create, reason)) {
        why = std::string(WATCH_DIRECTORY) + ": " + reason;
        close(fd);
        return -1;
    }
    return fd;
}

bool watch_socket_address(int directory_fd, const std::string& name, void* address,
                          unsigned& length) {
    // Through the open directory itself: short whatever the door directory's path, and the
    // directory checked is the one used even if its name is moved meanwhile.
    std::string path = "/proc/self/fd/" + std::to_string(directory_fd) + "/" + name;
    struct stat probe {};
    if (stat(("/proc/self/fd/" + std::to_string(directory_fd)).c_str(), &probe) != 0)
        path =
            std::string(WATCH_DIRECTORY) + "/" + name;  // no /proc: relative to the door directory
    sockaddr_un un{};
    if (path.size() >= sizeof un.sun_path) return false;
    un.sun_family = AF_UNIX;
    std::memcpy(un.sun_path, path.c_str(), path.size() + 1);
    std::memcpy(address, &un, sizeof un);
    length = static_cast<unsigned>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

bool watch_peer_allowed(int fd, unsigned& peer_uid, int& peer_pid) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
    peer_uid = peer.uid;
    peer_pid = peer.pid;
    return peer.uid == geteuid() || peer.uid == 0;
}

bool watch_send(int fd, char type, std::string_view payload) {
    std::string message(1, type);
    message.append(payload);
    // A sequenced-packet socket takes the message whole or not at all; a gone peer is no signal.
    return send(fd, message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
           static_cast<ssize_t>(message.size());
}

bool watch_receive(int fd, char& type, std::string& payload, bool* would_wait) {
    if (would_wait) *would_wait = false;
    char buffer[MAX_MESSAGE];
    ssize_t n;
    do {
        n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (would_wait) *would_wait = true;
        return false;
    }
    if (n <= 0) return false;
    type = buffer[0];
    payload.assign(buffer + 1, static_cast<std::size_t>(n - 1));
    return true;
}

std::string watch_user_name(unsigned uid) {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[1024];
    if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr)
        return found->pw_name;
    return "uid " + std::to_string(uid);
}
