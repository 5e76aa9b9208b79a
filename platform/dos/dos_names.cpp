/*
 * Turns a DOS path into one the POSIX calls accept by walking it from left to right and looking up
 * each component in the directory that the earlier ones led to. dos_resolve_entry does the walk
 * and the other public calls build on it. What an exact match learns by lstat travels out in
 * ResolvedEntry, which spares file_exists a second call in the usual case.
 */
#include "platform/dos/dos_names.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>

namespace {

bool same_without_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only A to Z fold, whatever the locale; bytes above 127 must match exactly.
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The entry of directory `dir` ("" for the current one) matching `component`: the exact name
// if present, else the first name in byte order equal without regard to case, else the
// component as given.
std::string match_component(const std::string& dir, const std::string& component,
                            ResolvedEntry& found) {
    const std::string exact = dir.empty() ? component : dir + "/" + component;
    if (lstat(exact.c_str(), &found.st) == 0) {
        found.seen = true;
        return component;
    }
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return component;
    std::string best;
    // readdir promises no order, so the smallest match is kept: for "door.sys", "DOOR.Sys" wins
    // over "Door.sys" every time.
    while (dirent* entry = readdir(d)) {
        if (same_without_case(entry->d_name, component) && (best.empty() || entry->d_name < best))
            best = entry->d_name;
    }
    closedir(d);
    return best.empty() ? component : best;
}

}  // namespace

std::string dos_resolve_entry(std::string_view name, ResolvedEntry& last) {
    std::string text(name);
    std::replace(text.begin(), text.end(), '\\', '/');
    // A drive letter means nothing here.
    if (text.size() >= 2 && text[1] == ':' &&
        ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')))
        text.erase(0, 2);
    std::string path = text.starts_with('/') ? "/" : "";
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t next = std::min(text.find('/', pos), text.size());
        const std::string component = text.substr(pos, next - pos);
        pos = next + 1;
        if (component.empty() || component == ".") continue;
        const std::string dir = path == "/" ? "/" : path;
        // Cleared for each component, or a hit on a folder along the way would pass for the last
        // entry.
        last = {};
        // ".." stays in the path for the kernel to apply, which gives the right parent behind a
        // symlinked folder.
        const std::string matched =
            component == ".." ? component : match_component(dir, component, last);
        path = path.empty() ? matched : (path == "/" ? "/" + matched : path + "/" + matched);
    }
    if (path.empty()) {
        last = {};
        return ".";
    }
    return path;
}

std::string dos_resolve(std::string_view name) {
    ResolvedEntry last;
    return dos_resolve_entry(name, last);
}

bool file_exists(std::string_view name) {
    // An empty name would resolve to ".", which exists.
    if (name.empty()) return false;
    ResolvedEntry last;
    const std::string path = dos_resolve_entry(name, last);
    // False here does not mean absent: a match in another case leaves it unset too, so the path is
    // asked about below.
    if (last.seen) return true;
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

std::string dos_absolute_path(std::string_view name) {
    const std::string path = dos_resolve(name);
    if (path.starts_with('/')) return path;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return path;
    const std::string dir(cwd);
    if (path == ".") return dir;
    return dir == "/" ? "/" + path : dir + "/" + path;
}
