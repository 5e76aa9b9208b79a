#pragma once
// DOS names on POSIX. A name or path ("TAMBLE.CFG", "C:\\BBS\\NODE1\\DOOR.SYS") is resolved
// component by component: "\\" and "/" both separate, a drive letter is ignored, and each
// component matches an exact name first, then the first name equal without regard to case.

#include <sys/stat.h>

#include <string>
#include <string_view>

// What resolving a name learnt of the entry it ends at: its lstat, when the last component was
// there under the name as given (the usual case), so that nobody needs to ask the system again.
struct ResolvedEntry {
    bool seen = false;
    struct stat st {};
};

// The POSIX path for a DOS name. A missing last component keeps its name as given, so that a
// new file is created under that name.
std::string dos_resolve(std::string_view name);
// The same, with what it learnt of the last entry.
std::string dos_resolve_entry(std::string_view name, ResolvedEntry& last);
// True for any directory entry of that name: file, directory, hidden, read-only.
bool file_exists(std::string_view name);
// The absolute POSIX path for a DOS name, for messages to the sysop.
std::string dos_absolute_path(std::string_view name);
