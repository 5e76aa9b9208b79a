#pragma once
// A text as one word for /bin/sh: in single quotes, each single quote written as '\''.

#include <string>
#include <string_view>

inline std::string shell_quote(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}
