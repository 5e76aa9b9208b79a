#pragma once
// The drop-file tests' fixture: a clean door per case, fixture files, and what a reader must
// leave for one file.

#include "door/drop_files.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "door/command_line.h"
#include "door/door_info.h"
#include "door/door_reset.h"
#include "door/exit_codes.h"
#include "door/system_info.h"
#include "platform/clock.h"
#include "platform/console/screen.h"
#include "platform/lines/lines.h"
#include "platform/pc_text.h"
#include "platform/process.h"
#include "tests/support/host_drop_files.h"
#include "tests/support/platform_env.h"
#include "tests/support/test_paths.h"

inline std::string fixture_dir(const std::string& sub = "") {
    std::string dir = (source_dir() / "tests/fixtures/dropfiles/").string();
    if (!sub.empty()) dir += sub + "/";
    return dir;
}

// The drop files a WWIV 5.9 wrote for one remote telnet caller.
inline const std::string WWIV = "wwiv-5.9";

// A drop-file text of the given lines with CR LF ends.
inline std::string lines_text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The bytes of a Microsoft Binary Format single for a value, as the older PCBOARD.SYS holds it.
inline std::string mbf_bytes(double value) {
    if (value == 0) return std::string(4, '\0');
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);  // 0.5 <= fraction < 1
    const auto mantissa = static_cast<std::uint32_t>(std::lround(std::ldexp(fraction, 24)));
    std::string bytes(4, '\0');
    bytes[0] = static_cast<char>(mantissa & 0xFF);
    bytes[1] = static_cast<char>((mantissa >> 8) & 0xFF);
    bytes[2] = static_cast<char>(((mantissa >> 16) & 0x7F) | (value < 0 ? 0x80 : 0));
    bytes[3] = static_cast<char>(exponent + 128);
    return bytes;
}

inline std::string pcboard12_record(std::string_view speed, double a, double b, double c) {
    std::string rec(128, '\0');
    rec.replace(10, speed.size(), speed);
    rec.replace(14, 12, "JOHN Q SMITH");
    rec[57] = '1';
    rec.replace(72, 4, mbf_bytes(a));
    rec.replace(76, 4, mbf_bytes(b));
    rec.replace(80, 4, mbf_bytes(c));
    return rec;
}

// What a reader leaves in door_info for one file.
struct Expected {
    const char* name;
    BbsKind kind;
    const char* sub;
    std::uint8_t node;
    bool color1;
    const char* first;
    const char* last;
    std::uint16_t access;
    std::int16_t time;
    std::uint8_t com;
    std::uint16_t baud;
    bool local;
    std::uint8_t graphics;
};

class DropFileTest : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        fresh();
    }
    // A new start for one case of a table.
    void fresh() {
        door_reset_all();
        door_info.node = 1;
        door_info.max_time = 999;
        door_info.com_port = 1;
        screen_reset();
        set_params({"/X"});
    }
    // Runs load_caller_info; returns the exit code when the program ended, else -1.
    int load(BbsKind kind, const std::string& path) {
        door_info.bbs_kind = kind;
        door_info.drop_path = path;
        return run_to_end([] { load_caller_info(); });
    }
    // Loads the case's file from `path` as a fresh start and checks every field it sets.
    void expect_reader_gives(const Expected& c, const std::string& path) {
        SCOPED_TRACE(c.name);
        fresh();
        door_info.node = c.node;
        door_info.color1 = c.color1;
        ASSERT_EQ(load(c.kind, path), -1);
        const DoorInfo& d = door_info;
        EXPECT_EQ(d.user_first_name, c.first);
        EXPECT_EQ(d.user_last_name, c.last);
        EXPECT_EQ(d.access_level, c.access);
        EXPECT_EQ(d.time_left, c.time);
        EXPECT_EQ(d.com_port, c.com);
        EXPECT_EQ(d.baud_rate, c.baud);
        EXPECT_EQ(d.local_mode, c.local);
        EXPECT_EQ(d.graphics, c.graphics);
        EXPECT_EQ(d.ansi, c.graphics >= 3);
        EXPECT_EQ(d.node, c.node);
    }
    bool screen_shows(const std::string& text) const {
        for (int row = 1; row <= screen.rows; ++row) {
            if (screen_row_text(row).find(text) != std::string::npos) return true;
        }
        return false;
    }
};
