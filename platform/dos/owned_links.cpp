/*
 * Follows the symlinks at the end of a path by hand, collecting the owner of each, and refuses the
 * write when one of them belongs to somebody with no claim to the file reached. follow_links
 * gathers and owners_allow judges for both public calls. link_target_for_writing answers with a
 * name, while open_for_writing judges again on the open descriptor.
 */
#include "platform/dos/owned_links.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/dos/dos_errors.h"

namespace {

constexpr int MAX_LINK_HOPS = 40;  // as the kernel's own limit on a path's symlinks

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // The slash is kept so that a link's text can be appended directly; a bare name gives an empty
    // folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool trusted_owner(uid_t owner) {
    return owner == 0 || owner == geteuid();
}

// Follows the chain of links from `path`, noting whose each link is.
int follow_links(std::string path, std::string& target, std::vector<uid_t>& link_owners) {
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) return dos_error_from_errno(errno);
            break;  // a new file, or the missing file a dangling link names
        }
        if (!S_ISLNK(st.st_mode)) break;
        // Forty links are followed; a forty-first, or a loop, ends here.
        if (hops == MAX_LINK_HOPS) return dos_error_from_errno(ELOOP);
        link_owners.push_back(st.st_uid);
        // readlink cuts a long text without saying so, hence the spare byte: for a size of 12 the
        // buffer holds 13, and a result of 13 may be cut and is refused. Some links report size 0
        // and get 256 bytes.
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = readlink(path.c_str(), link.data(), link.size());
        if (n < 0) return dos_error_from_errno(errno);
        if (static_cast<std::size_t>(n) >= link.size()) return dos_error::PATH_NOT_FOUND;
        link.resize(static_cast<std::size_t>(n));
        // A relative link counts from its own folder: "../shared/A" in "/bbs/node1/" gives
        // "/bbs/node1/../shared/A".
        path = link.starts_with('/') ? link : directory_of(path) + link;
    }
    target = path;
    return dos_error::NONE;
}

bool owners_allow(const std::vector<uid_t>& link_owners, bool exists, uid_t file_owner) {
    for (const uid_t owner : link_owners)
        if (!trusted_owner(owner) && !(exists && owner == file_owner)) return false;
    return true;
}

}  // namespace

int link_target_for_writing(const std::string& path, std::string& target) {
    std::vector<uid_t> link_owners;
    std::string found;
    if (const int error = follow_links(path, found, link_owners); error != 0) return error;
    struct stat st {};
    const bool exists = lstat(found.c_str(), &st) == 0;
    if (!owners_allow(link_owners, exists, st.st_uid)) return dos_error::ACCESS_DENIED;
    target = found;
    return dos_error::NONE;
}

int open_for_writing(const std::string& path, int flags, mode_t mode) {
    std::vector<uid_t> link_owners;
    std::string target;
    if (follow_links(path, target, link_owners) != 0) {
        if (errno == 0) errno = ENOENT;
        return -1;
    }
    bool foreign_link = false;
    for (const uid_t owner : link_owners)
        foreign_link = foreign_link || !trusted_owner(owner);
    // Without O_CREAT a missing target fails with ENOENT.
    if (foreign_link) flags &= ~(O_CREAT | O_EXCL);
    const int fd = open(target.c_str(), flags | O_NOFOLLOW, mode);
    if (fd < 0) {
        if (errno == ELOOP) errno = EACCES;  // the target became a link since it was looked at
        return -1;
    }
    struct stat st {};
    // fstat describes the file really opened, whatever the name points to by now.
    if (fstat(fd, &st) != 0 || !owners_allow(link_owners, true, st.st_uid)) {
        close(fd);
        // Set after close, which may change errno itself.
        errno = EACCES;
        return -1;
    }
    return fd;
}
