/*
 * Reduces a descriptor or a path to an identity that can be compared, using its stat record and,
 * for character devices, the real device number behind an alias. Both lookups end in of_status,
 * and whatever that cannot resolve keeps the default kind, unknown. The comparisons count unknown
 * as a match, so a failed lookup reads as "may be the same", not as "different".
 */
#include "platform/stream_identity.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>

namespace {

// /dev/tty and /dev/console stand for another terminal: the controlling one, the system's.
constexpr unsigned ALIAS_MAJOR = 5;
constexpr unsigned CONTROLLING_TTY_MINOR = 0;
constexpr unsigned CONSOLE_MINOR = 1;

bool is_alias(dev_t device) {
    return major(device) == ALIAS_MAJOR &&
           (minor(device) == CONTROLLING_TTY_MINOR || minor(device) == CONSOLE_MINOR);
}

// The kernel's 32-bit device encoding (TIOCGDEV, /proc/<pid>/stat) as a dev_t.
dev_t decode_kernel_device(unsigned value) {
    // The major is in bits 8-19; the minor has its low byte in bits 0-7 and the rest in bits
    // 20-31. 0x8803 gives major 136 and minor 3, which is /dev/pts/3.
    const unsigned major_number = (value >> 8) & 0xFFF;
    const unsigned minor_number = (value & 0xFF) | ((value >> 12) & 0xFFF00);
    return makedev(major_number, minor_number);
}

// The controlling terminal's device (tty_nr of /proc/self/stat); 0 when there is none.
dev_t controlling_terminal() {
    FILE* stat = std::fopen("/proc/self/stat", "re");
    if (stat == nullptr) return 0;
    char buffer[1024];
    const std::size_t length = std::fread(buffer, 1, sizeof buffer - 1, stat);
    std::fclose(stat);
    buffer[length] = '\0';
    // The command name may hold spaces and parentheses: the fields start after the last ')'.
    const char* fields = nullptr;
    for (const char* p = buffer; *p != '\0'; ++p)
        if (*p == ')') fields = p + 1;
    unsigned tty_nr = 0;
    // Skips state, parent, process group and session; suppressed fields are not counted, so 1
    // means tty_nr was read. A tty_nr of 0 decodes to device 0, the same "none".
    if (fields == nullptr || std::sscanf(fields, " %*c %*d %*d %*d %u", &tty_nr) != 1) return 0;
    return decode_kernel_device(tty_nr);
}

StreamIdentity of_status(const struct stat& status, int open_fd) {
    StreamIdentity identity;
    if (!S_ISCHR(status.st_mode)) {
        identity.kind = StreamIdentity::Kind::file;
        identity.device = status.st_dev;
        identity.inode = status.st_ino;
        return identity;
    }
    dev_t device = status.st_rdev;
    unsigned real = 0;
    // Only an open descriptor can be asked for its real device. A path, or a device that refuses
    // the call, keeps st_rdev unless that is /dev/tty, which the process's own record resolves.
    if (open_fd >= 0 && ioctl(open_fd, TIOCGDEV, &real) == 0) {
        device = decode_kernel_device(real);
    } else if (major(device) == ALIAS_MAJOR && minor(device) == CONTROLLING_TTY_MINOR) {
        device = controlling_terminal();
        if (device == 0) return identity;
    }
    // /dev/console reached by path ends here, still 5:1, and stays unknown.
    if (is_alias(device)) return identity;
    identity.kind = StreamIdentity::Kind::device;
    identity.device = device;
    return identity;
}

}  // namespace

StreamIdentity identity_of_descriptor(int fd) {
    struct stat status {};
    if (fd < 0 || fstat(fd, &status) != 0) return {};
    return of_status(status, fd);
}

StreamIdentity identity_of_path(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return {};
    return of_status(status, -1);
}

bool may_be_same_stream(const StreamIdentity& a, const StreamIdentity& b) {
    using Kind = StreamIdentity::Kind;
    if (a.kind == Kind::unknown || b.kind == Kind::unknown) return true;
    // Devices leave inode at 0, so their device number alone decides.
    return a.kind == b.kind && a.device == b.device && a.inode == b.inode;
}

bool may_be_any_of(const StreamIdentity& stream, const std::vector<StreamIdentity>& others) {
    for (const StreamIdentity& other : others)
        if (may_be_same_stream(stream, other)) return true;
    return false;
}

bool standard_input_is_terminal() {
    return isatty(STDIN_FILENO) != 0;
}
