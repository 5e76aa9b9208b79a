#pragma once
// A read lock on a lock file held by a second user (nobody), as any user who may read the file
// could hold one, from the constructor until the destructor. Needs root.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class ForeignReadLock {
  public:
    static constexpr uid_t NOBODY = 65534;
    // A user id of nobody's who exists, as the owner of a lock file that is neither the door's
    // user's nor the reader's.
    static constexpr uid_t SOMEBODY_ELSE = 65533;

    // Makes `path` a file of SOMEBODY_ELSE's that everybody may read, and takes the read lock.
    explicit ForeignReadLock(const std::string& path) {
        const int made = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (made >= 0) close(made);
        if (chown(path.c_str(), SOMEBODY_ELSE, SOMEBODY_ELSE) != 0 ||
            chmod(path.c_str(), 0644) != 0)
            return;
        int ready[2], done[2];
        if (pipe(ready) != 0) return;
        if (pipe(done) != 0) {
            close(ready[0]);
            close(ready[1]);
            return;
        }
        reader_ = fork();
        if (reader_ == 0) {
            if (setgid(NOBODY) != 0 || setuid(NOBODY) != 0) _exit(126);
            const int fd = open(path.c_str(), O_RDONLY);
            flock request{};
            request.l_type = F_RDLCK;
            request.l_whence = SEEK_SET;
            if (fd < 0 || fcntl(fd, F_SETLK, &request) != 0) _exit(1);
            close(done[1]);
            if (write(ready[1], "x", 1) != 1) _exit(1);
            char byte;
            static_cast<void>(read(done[0], &byte, 1));  // held until the destructor closes it
            _exit(0);
        }
        close(ready[1]);
        close(done[0]);
        release_ = done[1];
        char byte = 0;
        held_ = read(ready[0], &byte, 1) == 1;
        close(ready[0]);
    }
    ~ForeignReadLock() {
        if (release_ >= 0) close(release_);
        if (reader_ > 0) waitpid(reader_, nullptr, 0);
    }
    ForeignReadLock(const ForeignReadLock&) = delete;
    ForeignReadLock& operator=(const ForeignReadLock&) = delete;

    bool held() const { return held_; }

  private:
    pid_t reader_ = -1;
    int release_ = -1;
    bool held_ = false;
};
