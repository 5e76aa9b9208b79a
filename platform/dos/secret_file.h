#pragma once
// Files holding a secret (a league key): whether users other than the owner can read them.

#include <string_view>

// True when the file's group or every user may read it; false for a file only its owner reads,
// or one that is not there.
bool file_readable_by_others(std::string_view name);
