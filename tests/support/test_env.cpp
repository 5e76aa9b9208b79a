#include "tests/support/test_env.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "door/door_info.h"
#include "door/terminal.h"
#include "platform/clock.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "tests/support/fake_port.h"

void DoorTest::SetUp() {
    char templ[] = "/tmp/tamble-test-XXXXXX";
    dir = mkdtemp(templ);
    old_dir_ = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
    process_reset();
    process_set_test_mode(true);
    clock_set_manual(2026, 3, 7, 12, 0, 0);
    screen_reset();
    keyboard_clear();
    keyboard_set_sysop_keys(true);
    fake_port_reset();
    door_info_reset();
    terminal_reset();
    local_caller();
}

void DoorTest::TearDown() {
    std::filesystem::current_path(old_dir_);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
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

void DoorTest::write_file(const std::string& name, const std::string& contents) {
    std::ofstream(dir + "/" + name, std::ios::binary) << contents;
}

std::string DoorTest::read_file(const std::string& name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}
