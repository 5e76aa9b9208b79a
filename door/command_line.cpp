#include "door/command_line.h"

#include <optional>
#include <string>

#include "door/door_info.h"
#include "door/number_rule.h"
#include "platform/pc_text.h"
#include "platform/process.h"

namespace {

// The Linux door kits' form of /D: "-D" and the path as the next parameter (or joined to it).
constexpr std::string_view DROP_FILE_SWITCH = "-D";

void set_drop_file(DoorInfo& d, std::string_view path) {
    // As written: a Linux path finds its file by its exact name first.
    if (!path.empty()) d.drop_file = pc_cut(path, DROP_PATH_LENGTH);
}

// /P as the sysop wrote it: drop_path is upper-cased, which a Linux directory's name is not.
std::string drop_path_written;

// With "\" at the end, as drop_path has it.
std::string closed_path(std::string_view path) {
    std::string closed = pc_cut(path, DROP_PATH_LENGTH - 1);
    if (closed.empty() || closed.back() != '\\') closed.push_back('\\');
    return closed;
}

// The switches applied to `d`; the kind they name, if any, is returned for the caller to apply.
std::optional<BbsKind> read_switches(DoorInfo& d, std::string& written_path) {
    written_path.clear();
    d.drop_path.clear();
    d.drop_file.clear();
    bool kind_seen = false;
    BbsKind kind = BbsKind::Local;
    for (int i = 1; i <= param_count(); ++i) {
        const std::string param = pc_upper(param_str(i));
        if (param.starts_with(DROP_FILE_SWITCH)) {
            const bool path_follows = param.size() == DROP_FILE_SWITCH.size() && i < param_count();
            set_drop_file(
                d, path_follows ? param_str(++i) : param_str(i).substr(DROP_FILE_SWITCH.size()));
            continue;
        }
        if (param.size() < 2 || param[0] != '/') continue;
        const std::string_view value = std::string_view(param).substr(2);
        switch (param[1]) {
            case 'L':
                kind = BbsKind::Local;
                kind_seen = true;
                break;
            case 'M':
                kind = BbsKind::Maint;
                kind_seen = true;
                break;
            case 'S':
                kind = BbsKind::QuickBbs;
                kind_seen = true;
                break;
            case 'N':
                d.node = number_u8(value);
                break;
            case 'D':
                set_drop_file(d, std::string_view(param_str(i)).substr(2));
                break;
            case 'P':
                // Room is kept for the closing backslash, so the path always ends with one.
                d.drop_path = closed_path(value);
                written_path = closed_path(std::string_view(param_str(i)).substr(2));
                break;
            default:
                break;
        }
    }
    if (!kind_seen) return std::nullopt;
    return kind;
}

}  // namespace

void apply_command_line() {
    if (const std::optional<BbsKind> kind = read_switches(door_info, drop_path_written))
        door_info.bbs_kind = *kind;
}

std::optional<BbsKind> command_line_kind() {
    DoorInfo scratch;
    std::string ignored;
    return read_switches(scratch, ignored);
}

std::uint8_t command_line_node() {
    DoorInfo scratch;
    scratch.node = 0;
    std::string ignored;
    read_switches(scratch, ignored);
    return scratch.node;
}

const std::string& drop_path_as_written() {
    return drop_path_written;
}
