// The "<More>" pause, which the game itself never reaches (it switches the pause off), is a wait
// like any other: the caller hanging up there ends the door with 0, the screen pause left as it
// was drawn.

#include <gtest/gtest.h>

#include "door/door_info.h"
#include "door/terminal.h"
#include "tests/support/fake_port.h"
#include "tests/support/test_env.h"

namespace {

class MorePauseCarrier : public DoorTest {};

TEST_F(MorePauseCarrier, TheCallerHangingUpAtTheMorePauseEndsTheDoorWithZero) {
    remote_caller();
    terminal.more_enabled = true;
    fake_port.on_poll = [] {
        if (fake_port.sent.ends_with("<More>")) fake_port.carrier = false;
    };
    const int code = run_to_end([] {
        for (int line = 1; line <= 30; ++line)
            door_writeln("line " + std::to_string(line));
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fake_port.sent.ends_with("line 23\r\n<More>"));
}

}  // namespace
