#pragma once
// A clean machine for each test over real lines: the program's own clock, no test-mode exits
// (whatever a test before left), the hardware and lines reset, and the test's descriptors closed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "platform/clock.h"
#include "platform/hardware/machine.h"
#include "platform/process.h"

class LinesFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        clock_init();
        process_set_test_mode(false);
        hardware_reset();
    }
    void TearDown() override {
        hardware_reset();
        for (int fd : fds)
            close(fd);
    }
    std::vector<int> fds;
};
