/*
 * Moves each test into its own temporary directory and resets the process-wide state that tests
 * share, then goes back and deletes the directory afterwards. The file helpers work inside it.
 */
#include "tests/support/platform_env.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/clock.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/dos/log_file.h"
#include "platform/error_stream.h"
#include "tests/support/whole_file.h"

void PlatformTest::SetUp() {
    // A writable array, because mkdtemp puts the chosen name over the X's.
    char templ[] = "/tmp/tamble-test-XXXXXX";
    dir = mkdtemp(templ);
    old_dir_ = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
    process_reset();
    log_file_reset();
    error_stream_set_copy(nullptr);
    error_stream_set_caller_streams(nullptr);
    process_set_test_mode(true);
    clock_set_manual(2026, 3, 7, 12, 0, 0);
    screen_reset();
    keyboard_clear();
    keyboard_set_sysop_keys(true);
}

void PlatformTest::TearDown() {
    // Leave before deleting, or the next SetUp would ask for a working directory that no longer
    // exists.
    std::filesystem::current_path(old_dir_);
    std::error_code ignored;
    // With the error code, a failed removal doesn't throw.
    std::filesystem::remove_all(dir, ignored);
}

void PlatformTest::write_file(const std::string& name, const std::string& contents) {
    std::ofstream(dir + "/" + name, std::ios::binary) << contents;
}

std::string PlatformTest::read_file(const std::string& name) {
    return read_whole_file(dir + "/" + name);
}
