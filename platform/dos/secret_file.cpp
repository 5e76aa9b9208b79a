/*
 * Tests a DOS-named file's mode bits without opening it.
 */
#include "platform/dos/secret_file.h"

#include <sys/stat.h>

#include "platform/dos/dos_files.h"

bool file_readable_by_others(std::string_view name) {
    struct stat st {};
    // Any stat failure, not only a missing file, answers false.
    if (stat(dos_resolve(name).c_str(), &st) != 0) return false;
    return (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
}
