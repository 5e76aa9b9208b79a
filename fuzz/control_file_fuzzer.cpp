// Any bytes as TAMBLE.CTL: every line through the keyword table, never a crash or a hang.
// A bad BBSTYPE or STATUS word reports on standard error; -close_fd_mask=2 keeps runs quiet.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "door/control_file.h"
#include "door/door_info.h"
#include "platform/clock.h"
#include "platform/dos/text_file.h"
#include "platform/process.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        process_set_test_mode(true);  // "Invalid parameter" ends the run by throwing
        clock_set_manual(2026, 1, 1, 0, 0, 0);
        return true;
    }();
    (void)ready;
    door_info_reset();
    set_control_defaults();
    TextReader reader(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        while (!reader.at_end())
            apply_control_line(reader.read_line());
    } catch (const ProgramEnded&) {
    }
    return 0;
}
