#pragma once
// A clean platform for each test: a temporary working directory, the manual clock, a headless
// console with an empty keyboard, end_program throwing ProgramEnded.

#include <gtest/gtest.h>

#include <string>

#include "platform/process.h"

class PlatformTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    void write_file(const std::string& name, const std::string& contents);
    std::string read_file(const std::string& name);
    std::string dir;

  private:
    std::string old_dir_;
};

// Runs a statement that must end the program, returning the exit code (-1 if it returned).
template <typename F>
int run_to_end(F&& f) {
    try {
        f();
    } catch (const ProgramEnded& ended) {
        return ended.code;
    }
    return -1;
}
