#pragma once
// A door in the middle of a call: start-up done at the test clock's 12:00:00, 30 minutes granted,
// the status line on in black on light grey, the text area above the bottom row.

#include <string>

#include "door/door_info.h"
#include "door/key_wait.h"
#include "door/status_line.h"
#include "door/sysop_keys.h"
#include "door/sysop_tools.h"
#include "door/terminal.h"
#include "platform/clock.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "tests/support/fake_port.h"
#include "tests/support/test_env.h"

class WatchdogTest : public DoorTest {
  protected:
    void SetUp() override {
        DoorTest::SetUp();
        terminal.screen_rows = 25;
        screen_window(1, 1, SCREEN_COLUMNS, 24);
        door_info.user_first_name = "JANE";
        door_info.user_last_name = "DOE";
        door_info.node = 1;
        door_info.time_left = 30;
        door_info.status_line = true;
        door_info.status_fore = 0;
        door_info.status_back = 7;
        start_at(clock_time());
    }

    static void start_at(const ClockTime& time) {
        door_info.start_hour = time.hour;
        door_info.start_minute = time.minute;
        door_info.start_second = time.second;
    }

    static void advance_minutes(int minutes, int seconds = 0) {
        clock_advance((minutes * 60 + seconds) * 1000LL);
    }

    // The time part of the status row, columns 70 to 79.
    static std::string status_time() { return screen_row_text(25).substr(69, 10); }

    static bool screen_shows(const std::string& text) {
        for (int row = 1; row <= screen.rows; ++row)
            if (screen_row_text(row).find(text) != std::string::npos) return true;
        return false;
    }
};
