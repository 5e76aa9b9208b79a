#pragma once
// Which terminal, device or file a descriptor or a path really is, so that two names of one
// terminal (standard input, `fd:0`, a duplicate, /dev/tty, /proc/self/fd/0, /dev/pts/N) are known
// as one. The console and the caller must never share a terminal, whatever each is called.

#include <cstdint>
#include <string>
#include <vector>

struct StreamIdentity {
    enum class Kind : std::uint8_t {
        unknown,  // could not be told: taken as every stream at once
        device,   // a character device, by its real device number
        file,     // anything else (file, socket, pipe), by file system and inode
    };
    Kind kind = Kind::unknown;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

StreamIdentity identity_of_descriptor(int fd);
// By the path's own entry, without opening it: opening a serial device can raise its modem lines.
StreamIdentity identity_of_path(const std::string& path);
// What cannot be told apart counts as the same stream.
bool may_be_same_stream(const StreamIdentity& a, const StreamIdentity& b);
bool may_be_any_of(const StreamIdentity& stream, const std::vector<StreamIdentity>& others);
// Whether standard input is a terminal (a host's pty, say), whoever sits on it.
bool standard_input_is_terminal();
