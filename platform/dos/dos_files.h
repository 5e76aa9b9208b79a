#pragma once
// Files under DOS names on POSIX. A name or path ("TAMBLE.CFG", "C:\BBS\NODE1\DOOR.SYS") is
// resolved component by component: "\" and "/" both separate, a drive letter is ignored, and each
// component matches an exact name first, then the first name equal without regard to case.
// Errors are DOS error numbers.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/record_lock.h"

// The system's own text ("No such file or directory") for the last failure of the calls
// below (dos_last_failure's reason).
std::string dos_last_error_text();

// Reads a whole regular file of at most `max_size` bytes. Returns a DOS error number, 0 on
// success. Anything else in the file's place is refused without waiting on it: a FIFO, a device
// or a socket (access denied, as for a directory), and a file larger than `max_size` (disk read
// error), so that nothing a hostile or careless hand puts there can block the program or fill
// its memory. Each kind of file names a cap that no real file of its kind reaches.
int dos_read_file(std::string_view name, std::string& contents, std::size_t max_size);
// The same file a piece at a time, with the same refusals: what is shown as it is read never
// needs the whole file in memory. A file grown past `max_size` since the open fails its read
// there.
class DosFileReader {
  public:
    DosFileReader() = default;
    ~DosFileReader();
    DosFileReader(const DosFileReader&) = delete;
    DosFileReader& operator=(const DosFileReader&) = delete;
    // A DOS error number, 0 on success.
    int open(std::string_view name, std::size_t max_size);
    // Up to `room` bytes; `got` is 0 at the end of the file (or on failure). A DOS error number.
    int read_some(char* buffer, std::size_t room, std::size_t& got);
    // The size the open saw.
    std::size_t size_hint() const { return size_hint_; }

  private:
    int fd_ = -1;
    std::string path_;
    std::size_t max_size_ = 0;
    std::size_t read_so_far_ = 0;
    std::size_t size_hint_ = 0;
};
// Replaces a file atomically: a hidden temporary file beside it, written, flushed, renamed over
// the old one. On failure the old file stays whole and no temporary file is left behind. The new
// file takes the old one's read and write bits only (never execute, setuid, setgid or sticky),
// 0666 less the umask when there was none. A symlink stays a symlink: the file it names is
// replaced, in that file's own directory, provided the link belongs to root, to the program's
// own user or to the owner of that file (a link that anybody else planted is refused, so that a
// privileged door never writes where the link's owner could not). Anything but a regular file
// there is refused as access denied.
int dos_replace_file(std::string_view name, std::string_view contents);
// Removes the temporary files that replacements of `name` left behind when killed, older than
// `lock` (held over `name`'s replacements) could have let anybody write them. Best effort.
void dos_sweep_temporaries(std::string_view name, const RecordLock& lock);
int dos_delete_file(std::string_view name);

// What the last call above met when it failed, as DOS keeps its extended error: the POSIX path,
// the operation and the reason (the system's own error text), which a DOS error number leaves
// out. Every call starts it afresh: an empty path means the last call did not fail.
struct DosFailure {
    std::string path;
    std::string operation;
    std::string reason;
};
const DosFailure& dos_last_failure();
// Records a failure the program found in a file's contents (a malformed number) as the last one;
// returns `dos_error_number`.
int dos_record_failure(DosFailure failure, int dos_error_number);
