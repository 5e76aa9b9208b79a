#include "platform/dos/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/dos/dos_names.h"
#include "platform/dos/owned_links.h"
#include "platform/system_random.h"

namespace {

DosFailure last_failure;

// Records what failed and gives its DOS error number back, so every failing path reads as one
// statement.
int failed(const std::string& path, std::string_view operation, std::string reason,
           int dos_error_number) {
    last_failure = {path, std::string(operation), std::move(reason)};
    return dos_error_number;
}

int failed_errno(const std::string& path, std::string_view operation, int err) {
    return failed(path, operation, std::strerror(err), dos_error_from_errno(err));
}

std::string_view kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

int refused_kind(const std::string& path, mode_t mode, std::string_view operation = "open") {
    return failed(path, operation, "not a regular file but " + std::string(kind_of(mode)),
                  dos_error::ACCESS_DENIED);
}

int refused_size(const std::string& path, std::size_t max_size) {
    return failed(
        path, "read",
        "larger than " + std::to_string(max_size) + " bytes, which no real file of its kind is",
        dos_error::DISK_READ_ERROR);
}

}  // namespace

std::string dos_last_error_text() {
    return last_failure.reason;
}

DosFileReader::~DosFileReader() {
    if (fd_ >= 0) close(fd_);
}

int DosFileReader::open(std::string_view name, std::size_t max_size) {
    last_failure = {};
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    read_so_far_ = 0;
    max_size_ = max_size;
    ResolvedEntry last;
    path_ = dos_resolve_entry(name, last);
    // Looked at before the open, so that no FIFO or device is ever opened in the usual case, and
    // again on the open descriptor, which is what is read, should the name change in between.
    // A regular file found while resolving the name is what stat would report; a link is followed.
    struct stat st {};
    if (last.seen && S_ISREG(last.st.st_mode)) {
        st = last.st;
    } else if (stat(path_.c_str(), &st) != 0) {
        return failed_errno(path_, "open", errno);
    }
    if (!S_ISREG(st.st_mode)) return refused_kind(path_, st.st_mode);
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failed_errno(path_, "open", errno);
    int error = dos_error::NONE;
    if (fstat(fd, &st) != 0) {
        error = failed_errno(path_, "open", errno);
    } else if (!S_ISREG(st.st_mode)) {
        error = refused_kind(path_, st.st_mode);
    } else if (static_cast<std::uintmax_t>(st.st_size) > max_size) {
        error = refused_size(path_, max_size);
    }
    if (error != dos_error::NONE) {
        close(fd);
        return error;
    }
    fd_ = fd;
    size_hint_ = static_cast<std::size_t>(st.st_size);
    return dos_error::NONE;
}

int DosFileReader::read_some(char* buffer, std::size_t room, std::size_t& got) {
    last_failure = {};
    got = 0;
    if (fd_ < 0) return dos_error::NONE;
    // One byte past the cap is asked for, so that a file grown past it since the open is told
    // from one that ends there.
    const std::size_t want = std::min(room, max_size_ + 1 - read_so_far_);
    for (;;) {
        const ssize_t n = read(fd_, buffer, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(path_, "read", std::strerror(errno), dos_error::DISK_READ_ERROR);
        got = static_cast<std::size_t>(n);
        break;
    }
    read_so_far_ += got;
    if (read_so_far_ > max_size_) {
        got = 0;
        return refused_size(path_, max_size_);
    }
    return dos_error::NONE;
}

int dos_read_file(std::string_view name, std::string& contents, std::size_t max_size) {
    contents.clear();
    DosFileReader file;
    int error = file.open(name, max_size);
    // Room for what fstat saw at once: a file is not copied as it grows.
    if (error == dos_error::NONE) contents.reserve(file.size_hint());
    char buffer[65536];
    std::size_t got = 0;
    while (error == dos_error::NONE) {
        error = file.read_some(buffer, sizeof buffer, got);
        if (got == 0) break;
        contents.append(buffer, got);
    }
    if (error != dos_error::NONE) contents.clear();
    return error;
}

namespace {

// A temporary file older than the lock's grant by this much cannot be a live writer's, even with
// the clocks of NFS clients and server apart, or a node of another door directory sharing the
// file without sharing its lock.
constexpr std::int64_t STALE_TEMPORARY_S = 60;
constexpr std::string_view TEMPORARY_PREFIX = ".tamble-";
constexpr std::string_view TEMPORARY_SUFFIX = ".tmp";

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string base_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool is_temporary_of(std::string_view entry, std::string_view base) {
    if (!entry.starts_with(TEMPORARY_PREFIX) || !entry.ends_with(TEMPORARY_SUFFIX)) return false;
    entry.remove_prefix(TEMPORARY_PREFIX.size());
    entry.remove_suffix(TEMPORARY_SUFFIX.size());
    if (!entry.starts_with(base) || entry.size() < base.size() + 2 || entry[base.size()] != '-')
        return false;
    entry.remove_prefix(base.size() + 1);
    return std::all_of(entry.begin(), entry.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

int dos_replace_file(std::string_view name, std::string_view contents) {
    last_failure = {};
    std::string target;
    const std::string path = dos_resolve(name);
    if (const int error = link_target_for_writing(path, target); error != 0) {
        const int err = errno;
        return failed(path, "write",
                      error == dos_error::ACCESS_DENIED ? PLANTED_LINK_REASON : std::strerror(err),
                      error);
    }
    struct stat old {};
    const bool replacing = lstat(target.c_str(), &old) == 0;
    if (replacing) {
        if (!S_ISREG(old.st_mode)) return refused_kind(target, old.st_mode, "write");
        // A read-only game file stays read-only, although its directory would allow the rename.
        if (access(target.c_str(), W_OK) != 0 && geteuid() != 0)
            return failed_errno(target, "write", errno);
    }
    // The temporary file sits beside the target so the rename stays within one file system; its
    // name carries the target's, so that a later sweep knows whose it is.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        // Unpredictable, so that nobody can plant anything under the name beforehand.
        std::uint64_t number = 0;
        system_random_bytes(&number, sizeof number);
        temp = directory_of(target) + std::string(TEMPORARY_PREFIX) + base_of(target) + "-" +
               std::to_string(number % 1000000000) + std::string(TEMPORARY_SUFFIX);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                  replacing ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return failed_errno(target, "create a temporary file for", errno);
    if (replacing) {
        // A privileged door keeps the file its owner's; the mode is set after, since a change of
        // owner clears bits.
        if (geteuid() == 0 && fchown(fd, old.st_uid, old.st_gid) != 0) {
        }
        fchmod(fd, old.st_mode & 0666);
    }
    int error = 0;
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (!error && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && !error) error = errno;
    std::string_view step = "write the new contents of";
    if (!error && rename(temp.c_str(), target.c_str()) != 0) {
        error = errno;
        step = "rename the new file over";
    }
    if (error) {
        unlink(temp.c_str());
        const int dos = dos_error_from_errno(error);
        return failed(target, step, std::strerror(error),
                      dos == dos_error::DISK_READ_ERROR ? dos_error::DISK_WRITE_ERROR : dos);
    }
    return dos_error::NONE;
}

void dos_sweep_temporaries(std::string_view name, const RecordLock& lock) {
    if (lock.fd < 0) return;  // only a holder of the lock knows that no writer is at work
    std::string target;
    if (link_target_for_writing(dos_resolve(name), target) != 0) return;
    const std::string dir = directory_of(target);
    const std::string base = base_of(target);
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    while (dirent* entry = readdir(d)) {
        if (!is_temporary_of(entry->d_name, base)) continue;
        const std::string path = dir + entry->d_name;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (static_cast<std::int64_t>(st.st_mtime) < lock.granted_at - STALE_TEMPORARY_S)
            unlink(path.c_str());
    }
    closedir(d);
}

int dos_delete_file(std::string_view name) {
    last_failure = {};
    const std::string path = dos_resolve(name);
    if (unlink(path.c_str()) != 0) return failed_errno(path, "delete", errno);
    return dos_error::NONE;
}

const DosFailure& dos_last_failure() {
    return last_failure;
}

int dos_record_failure(DosFailure failure, int dos_error_number) {
    last_failure = std::move(failure);
    return dos_error_number;
}
