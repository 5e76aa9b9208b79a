#pragma once
// A clean door for each test: headless console, manual clock, end_program throwing
// ProgramEnded, fresh records, the recording caller, and a temporary working directory.

#include <gtest/gtest.h>

#include <string>

#include "platform/process.h"

class DoorTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Makes the run remote (the caller on the fake port, ANSI colour) or local.
    void remote_caller();
    void local_caller();
    // Writes a file into the test's directory.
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
