#pragma once
// The DOS error numbers every file operation answers with, and the one for a POSIX errno.

namespace dos_error {
inline constexpr int NONE = 0;
inline constexpr int FILE_NOT_FOUND = 2;
inline constexpr int PATH_NOT_FOUND = 3;
inline constexpr int TOO_MANY_OPEN_FILES = 4;
inline constexpr int ACCESS_DENIED = 5;
inline constexpr int LOCK_VIOLATION = 33;
inline constexpr int DISK_READ_ERROR = 100;
inline constexpr int DISK_WRITE_ERROR = 101;
inline constexpr int INVALID_NUMERIC_FORMAT = 106;
}  // namespace dos_error

// The DOS error number for a POSIX errno.
int dos_error_from_errno(int err);
