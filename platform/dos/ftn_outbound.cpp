/*
 * Queues a file for a node by editing the flow file that the mailer reads, and handles the files
 * that arrive in an inbound. ftn_attach_crash works out the node's folder and file stem, takes the
 * busy flag, reads the flow file, drops superseded lines, then writes the new file and the new
 * flow. The flag is held over that whole read and rewrite, since a change made by another program
 * in between would be lost. The inbound calls take no flag and keep no state.
 */
#include "platform/dos/ftn_outbound.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/dos/dos_files.h"
#include "platform/pc_text.h"

namespace {

constexpr std::uint16_t ADDRESS_PART_MAX = 32767;
constexpr std::size_t FLOW_FILE_LIMIT = 1 << 20;
// 100 ms between tries, so a busy wait is measured in steps of that length.
constexpr long BUSY_POLL_NS = 100'000'000;

bool parse_part(std::string_view text, std::uint16_t& value) {
    if (text.empty() || text.size() > 5) return false;
    // "0" passes but "05" does not, so each number has one spelling. Five digits at most keep the
    // sum far from overflow, and `value` is left alone on failure.
    if (text.size() > 1 && text[0] == '0') return false;
    unsigned long number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    if (number > ADDRESS_PART_MAX) return false;
    value = static_cast<std::uint16_t>(number);
    return true;
}

std::string hex(unsigned value, int digits) {
    char text[16];
    // `digits` is a minimum width, padded with zeros: 101 in four digits is "0065".
    std::snprintf(text, sizeof text, "%0*x", digits, value);
    return text;
}

int failed(const std::string& path, std::string_view operation, int err) {
    return dos_record_failure({path, std::string(operation), std::strerror(err)},
                              dos_error_from_errno(err));
}

int make_dir(const std::string& path) {
    // Only the last level is made, so a missing parent is an error. A folder already there counts
    // as success, which lets several nodes do this at once.
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return dos_error::NONE;
    return failed(path, "create the folder", errno);
}

std::string joined(std::string_view dir, std::string_view name) {
    std::string path(dir);
    if (!path.empty() && path.back() != '/') path += '/';
    return path + std::string(name);
}

std::string base_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The folder of the node's flow files and the stem of their names ("00010065"), the folders made
// when missing.
int flow_place(const FtnAttach& attach, std::string& dir, std::string& stem) {
    dir = attach.outbound;
    // The zone suffix is glued to the folder's own name, so "/bbs/out/" must first become
    // "/bbs/out"; zone 1 then gives "/bbs/out.001".
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    if (attach.to.zone != attach.own_zone) {
        dir += "." + hex(attach.to.zone, 3);
        if (const int error = make_dir(dir); error != 0) return error;
    }
    // Net 5020 and node 1042 give "139c0412".
    stem = hex(attach.to.net, 4) + hex(attach.to.node, 4);
    if (attach.to.point != 0) {
        // A point has its own folder, named by its node's stem, so the stem is used here before
        // the point number replaces it: point 5 of that node gets "139c0412.pnt" and the stem
        // "00000005".
        dir += "/" + stem + ".pnt";
        if (const int error = make_dir(dir); error != 0) return error;
        stem = hex(attach.to.point, 8);
    }
    return dos_error::NONE;
}

// The node's busy flag, ours from hold() until the end of its scope. The mailer makes the same
// flag while it is in a session with the node, and leaves the node's flow files alone while it
// sees ours.
class BusyFlag {
  public:
    explicit BusyFlag(std::string path) : path_(std::move(path)) {}
    // A copy would remove the flag at the end of its own scope while the first still relied on it.
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;
    ~BusyFlag() {
        // After a wait that ran out, the flag on disk is another program's and has to stay.
        if (held_) unlink(path_.c_str());
    }
    // Tries at once, then after each pause, counting pauses and not clock time. With wait_ms 250
    // it tries at 0, 100, 200 and 300 ms and then gives up; with 0 it tries once.
    int hold(std::int64_t wait_ms) {
        for (std::int64_t waited = 0;; waited += BUSY_POLL_NS / 1'000'000) {
            // O_EXCL makes the test and the creation one step, so two programs cannot both believe
            // they made the flag.
            const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) {
                const std::string pid = std::to_string(getpid()) + "\n";
                if (write(fd, pid.data(), pid.size()) < 0) {
                }
                close(fd);
                held_ = true;
                return dos_error::NONE;
            }
            // Only an existing flag is worth waiting for; a missing folder or a refused permission
            // ends the wait at once.
            if (errno != EEXIST) return failed(path_, "create the busy flag", errno);
            if (waited >= wait_ms) {
                return dos_record_failure(
                    {path_, "wait for", "the mailer is still in a session with that node"},
                    dos_error::LOCK_VIOLATION);
            }
            const timespec pause{0, BUSY_POLL_NS};
            nanosleep(&pause, nullptr);
        }
    }

  private:
    std::string path_;
    bool held_ = false;
};

// A flow line names one file, with a "^" (delete once sent), "#" (truncate) or "~" (sent) in
// front, or none.
std::string_view flow_line_path(std::string_view line) {
    if (!line.empty() && (line[0] == '^' || line[0] == '#' || line[0] == '~' || line[0] == '-'))
        line.remove_prefix(1);
    return line;
}

// The flow file without the lines of superseded attaches of ours, whose files go too.
std::string without_superseded(std::string_view flow, const FtnAttach& attach,
                               const std::string& attach_dir) {
    // Call this with the busy flag held, as it deletes files that the flow still names. Kept lines
    // retain their front mark; empty lines go, and CR LF ends become LF.
    std::string kept;
    std::size_t pos = 0;
    while (pos < flow.size()) {
        std::size_t end = flow.find('\n', pos);
        if (end == std::string_view::npos) end = flow.size();
        std::string_view line = flow.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        const std::string_view path = flow_line_path(line);
        const std::string base = base_of(path);
        // What precedes the base name must be exactly the attach folder, so `attach_dir` comes
        // without a trailing slash. With "/bbs/att" and the prefix "tam", "^/bbs/att/tam1.zip" is
        // ours, while "^/bbs/att/old/tam1.zip" is not.
        const bool ours =
            path.substr(0, path.size() - std::min(path.size(), base.size())) == attach_dir + "/" &&
            base.starts_with(attach.superseded_prefix);
        // Every name starts with an empty prefix, so an empty one takes nothing back.
        if (ours && !attach.superseded_prefix.empty()) {
            // A line marked as sent is dropped without touching the file it names.
            if (line[0] != '~') unlink(std::string(path).c_str());
            continue;
        }
        kept.append(line);
        kept.push_back('\n');
    }
    return kept;
}

std::string absolute(std::string_view path) {
    // A path from the root is used as it stands, with no matching of case. Others are made
    // absolute because the mailer reads them from its own working directory.
    if (path.starts_with('/')) return std::string(path);
    return dos_absolute_path(path);
}

}  // namespace

std::optional<FtnAddress> ftn_parse_address(std::string_view text) {
    const std::size_t colon = text.find(':');
    const std::size_t slash = text.find('/');
    // The slash must follow the colon, or the length of the net part below would wrap around.
    if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon)
        return std::nullopt;
    // In "2:5020/1042.5" the colon is at 1, the slash at 6 and the dot at 11, so the node is the
    // four characters from 7. Without a dot, the node runs to the end and the point stays 0.
    const std::size_t dot = text.find('.', slash);
    FtnAddress address;
    if (!parse_part(text.substr(0, colon), address.zone) || address.zone == 0 ||
        !parse_part(text.substr(colon + 1, slash - colon - 1), address.net) ||
        !parse_part(text.substr(slash + 1, dot == std::string_view::npos ? dot : dot - slash - 1),
                    address.node))
        return std::nullopt;
    if (dot != std::string_view::npos && !parse_part(text.substr(dot + 1), address.point))
        return std::nullopt;
    return address;
}

std::string ftn_format_address(const FtnAddress& address) {
    std::string text = std::to_string(address.zone) + ":" + std::to_string(address.net) + "/" +
                       std::to_string(address.node);
    if (address.point != 0) text += "." + std::to_string(address.point);
    return text;
}

int ftn_attach_crash(const FtnAttach& attach) {
    std::string dir, stem;
    // This comes before the flag because the flag lies in the folder made here.
    if (const int error = flow_place(attach, dir, stem); error != 0) return error;
    std::string attach_dir = absolute(attach.attach_dir);
    while (attach_dir.size() > 1 && attach_dir.back() == '/')
        attach_dir.pop_back();
    if (const int error = make_dir(attach_dir); error != 0) return error;
    BusyFlag busy(dir + "/" + stem + ".bsy");
    if (const int error = busy.hold(attach.busy_wait_ms); error != 0) return error;
    const std::string flow_path = dir + "/" + stem + ".clo";
    std::string flow;
    const int read_error = dos_read_file(flow_path, flow, FLOW_FILE_LIMIT);
    // No flow file yet just means that nothing is waiting for the node.
    if (read_error != dos_error::NONE && read_error != dos_error::FILE_NOT_FOUND) return read_error;
    // Old attaches go before the new file is written: the new name may carry the same prefix, and
    // could otherwise be deleted as one of them.
    flow = without_superseded(flow, attach, attach_dir);
    const std::string file_path = joined(attach_dir, attach.file_name);
    if (const int error = dos_replace_file(file_path, attach.contents); error != 0) return error;
    flow += "^" + file_path + "\n";
    // The file first and the flow line after: the mailer never finds a line without its file.
    if (const int error = dos_replace_file(flow_path, flow); error != 0) {
        // No flow line names the file now, so it would never be sent or deleted.
        unlink(file_path.c_str());
        return error;
    }
    return dos_error::NONE;
}

std::vector<std::string> ftn_inbound_files(std::string_view dir, std::string_view suffix) {
    std::vector<std::string> names;
    const std::string path(dir);
    DIR* d = opendir(path.c_str());
    // A folder that cannot be opened gives the same empty list as one with no matches.
    if (!d) return names;
    const std::string wanted = pc_upper(suffix);
    while (dirent* entry = readdir(d)) {
        const std::string name = entry->d_name;
        // The name must be longer than the suffix, which also keeps the subtraction below from
        // wrapping.
        if (name.size() <= suffix.size() || name.starts_with('.')) continue;
        if (pc_upper(name.substr(name.size() - suffix.size())) != wanted) continue;
        struct stat st {};
        // lstat does not follow links, so a symlink is left out even when it leads to a regular
        // file.
        if (lstat(joined(path, name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

int ftn_move_aside(std::string_view path, std::string_view dir) {
    const std::string target_dir(dir);
    if (const int error = make_dir(target_dir); error != 0) return error;
    const std::string from(path);
    const std::string base = base_of(from);
    // The names tried are "a.pkt", "a.pkt.1" and so on up to "a.pkt.999". Both ways of moving need
    // the target on the same file system.
    for (int n = 0; n < 1000; ++n) {
        const std::string to = joined(target_dir, n == 0 ? base : base + "." + std::to_string(n));
        // A hard link never replaces an entry that is there; the name in the inbound goes after.
        if (link(from.c_str(), to.c_str()) == 0) {
            // On failure here the file stands under both names.
            if (unlink(from.c_str()) != 0) return failed(from, "remove", errno);
            return dos_error::NONE;
        }
        if (errno == EEXIST) continue;
        // A file system without hard links: a rename that refuses to replace does the same.
        if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return dos_error::NONE;
        if (errno != EEXIST) return failed(from, "move aside", errno);
    }
    return dos_record_failure({from, "move aside", "too many files of that name there"},
                              dos_error::ACCESS_DENIED);
}

int ftn_make_folder(std::string_view name) {
    // Resolving first finds a folder that is there in another case, so no second one is made
    // beside it.
    return make_dir(dos_resolve(name));
}
