#include "tests/support/test_env.h"

#include "door/door_info.h"
#include "door/door_reset.h"
#include "tests/support/fake_port.h"

void DoorTest::SetUp() {
    PlatformTest::SetUp();
    fake_port_reset();
    door_reset_all();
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
