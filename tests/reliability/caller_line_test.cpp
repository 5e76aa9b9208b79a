// What a caller's line brings and takes, through the real door: the leftovers of a host's own
// prompt never stall the first screen, a paste of any size is taken whole, and the door's last
// words reach a host that stops relaying the moment the door ends.

#include <gtest/gtest.h>

#include <string>

#include "tests/reliability/door_process.h"

namespace {

using namespace std::literals;

// A host that takes the CR of a caller's CR NUL (or CR LF) for its own menu hands the door the
// rest; a cooked terminal has turned that CR into a LF before the door makes it raw.
TEST(TypeAhead, AHostsLeftoverNulNeverStallsTheFirstScreen) {
    for (const char* profile : {"cp437", "vt", "utf8", "ascii", "auto"}) {
        for (const std::string& typed : {"\0"s, "\r\0"s, "\n\0"s}) {
            DoorDirectory dir;
            dir.remote_setup();
            DoorOptions options;
            options.caller_on_stdio_pty = true;
            options.com1 = "stdio,"s + profile;
            options.type_ahead = typed;
            DoorProcess door(dir, options);
            const std::string what = profile + " after "s + testing::PrintToString(typed);
            EXPECT_TRUE(door.wait_for("Instructions? (y/N): ")) << what << "\n" << door.output();
            EXPECT_EQ(door.output().find("Inactivity"), std::string::npos) << what;
            door.hang_up();
            EXPECT_EQ(door.wait_exit(), 0) << what;
        }
    }
}

}  // namespace
