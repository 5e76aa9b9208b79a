#include "tests/support/test_env.h"

#include "door/door_info.h"
#include "door/door_reset.h"
#include "platform/clock.h"
#include "tests/support/fake_port.h"

void DoorTest::SetUp() {
    PlatformTest::SetUp();
    fake_port_reset();
    door_reset_all();
    // The time limit holds with or without the status line: a test's caller starts now and has
    // the time it needs.
    door_info.time_left = 240;
    const ClockTime now = clock_time();
    door_info.start_hour = now.hour;
    door_info.start_minute = now.minute;
    door_info.start_second = now.second;
    local_caller();
}

void DoorTest::remote_caller() {
    door_info.local_mode = false;
    door_info.ansi = true;
    door_info.graphics = 3;
    door_info.local_color = true;
}

void DoorTest::local_caller() {
    door_info.local_mode = true;
    door_info.ansi = true;
    door_info.graphics = 3;
    door_info.local_color = true;
}
