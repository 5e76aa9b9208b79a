#pragma once
// Writing through symlinks without writing where a link's owner could not: every file the
// programs write may stand behind a chain of links (door directories that share their files), but
// a link somebody else planted in a directory others can write must never make a privileged
// program write a file of root's or the door user's.

#include <sys/types.h>

#include <string>

// The file that writing `path` reaches: `path` itself, or the file its chain of symlinks names.
// Every link of the chain must belong to root, to our own user or to that file's owner; 0, or a
// DOS error number (ACCESS_DENIED for a link planted by anybody else).
int link_target_for_writing(const std::string& path, std::string& target);

// Opens what writing `path` reaches, with `flags` (O_CREAT and the rest) and `mode`. The target
// itself is opened with O_NOFOLLOW and the file opened is checked once more against the owners
// of the links, so that nothing swapped in between is written; a link that is not root's or our
// own leads only to a file that is there already, never to one this open would create. The
// descriptor, or -1 with errno set (EACCES for a planted link).
int open_for_writing(const std::string& path, int flags, mode_t mode);

// The reason to give for EACCES from the two calls above.
inline constexpr const char* PLANTED_LINK_REASON =
    "permission denied, or a symlink to it belongs to another user";
