/*
 * Fills a buffer from getrandom, falls back to /dev/urandom, and ends the program with a message
 * if neither delivers every byte.
 */
#include "platform/system_random.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/error_stream.h"
#include "platform/process.h"

namespace {

bool read_urandom(unsigned char* out, std::size_t size) {
    const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // End of file or a real error leaves done short of size, which the caller sees as false.
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    return done == size;
}

}  // namespace

void system_random_bytes(void* buffer, std::size_t size) {
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = getrandom(out + done, size - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (done == size) return;
    // Saved before the fallback, whose own open, read and close may overwrite errno.
    const int err = errno;
    // Starts again at the front of the buffer, replacing whatever getrandom had already delivered.
    if (read_urandom(out, size)) return;
    error_stream_line(std::string("tamble: the system's random source cannot be read: ") +
                      std::strerror(err));
    end_program(EXIT_SYSTEM_REFUSED);
}
