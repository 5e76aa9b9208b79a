#include "platform/dos/dos_errors.h"

#include <cerrno>

int dos_error_from_errno(int err) {
    switch (err) {
        case 0:
            return dos_error::NONE;
        case ENOENT:
            return dos_error::FILE_NOT_FOUND;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return dos_error::PATH_NOT_FOUND;
        case EMFILE:
        case ENFILE:
            return dos_error::TOO_MANY_OPEN_FILES;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
        case EEXIST:
            return dos_error::ACCESS_DENIED;
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return dos_error::DISK_WRITE_ERROR;
        default:
            return dos_error::DISK_READ_ERROR;
    }
}
