#include "door/command_line.h"

#include <string>

#include "door/door_info.h"
#include "door/number_rule.h"
#include "platform/pc_text.h"
#include "platform/process.h"

void apply_command_line() {
    door_info.drop_path.clear();
    bool kind_seen = false;
    BbsKind kind = BbsKind::Local;
    for (int i = 1; i <= param_count(); ++i) {
        const std::string param = pc_upper(param_str(i));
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
                door_info.node = number_u8(value);
                break;
            case 'P': {
                // Room is kept for the closing backslash, so the path always ends with one.
                std::string path = pc_cut(value, DROP_PATH_LENGTH - 1);
                if (path.empty() || path.back() != '\\') path.push_back('\\');
                door_info.drop_path = path;
                break;
            }
            default:
                break;
        }
    }
    if (kind_seen) door_info.bbs_kind = kind;
}
