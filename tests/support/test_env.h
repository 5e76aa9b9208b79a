#pragma once
// A clean door for each test: the clean platform, fresh door records, and the recording caller.

#include "tests/support/platform_env.h"

class DoorTest : public PlatformTest {
  protected:
    void SetUp() override;
    // Makes the run remote (the caller on the fake port, ANSI colour) or local.
    void remote_caller();
    void local_caller();
};
