// The local logons and the system-information listing, read from the local screen.

#include "door/logons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/control_file.h"
#include "door/door_info.h"
#include "door/door_reset.h"
#include "door/system_info.h"
#include "platform/clock.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "tests/support/test_env.h"

namespace {

// A blank row has no character other than spaces, so find_last_not_of gives npos; adding 1 wraps
// it to 0 and the erase empties the string. That is why the tests can compare unused rows with "".
std::string trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Rows count from 1. With trailing spaces gone, an expected line is written without padding, so
// these tests do not check spaces at the end of a row.
std::string row_text(int row) {
    return trimmed(screen_row_text(row));
}

// 31 matches the inner width of the logon title boxes: 10 spaces, "Local Logon", 10 spaces.
const std::string BAR_31(31, '\xC4');

// SetUp runs once for each TEST_F, not for each row of a table, so tests that loop over cases call
// fresh() again at the start of each pass.
class LogonTest : public DoorTest {
  protected:
    void SetUp() override {
        DoorTest::SetUp();
        fresh();
    }
    // A new start for one case of a table.
    void fresh() {
        // The reset comes first so that the node and parameters set below it stand. A case that
        // needs other values must set them after fresh().
        door_reset_all();
        set_control_defaults();
        door_info.node = 1;
        set_params({"/L"});
        screen_reset();
        // Keys left over from one case would otherwise answer the prompts of the next.
        keyboard_clear();
    }
};

TEST_F(LogonTest, LocalLogonScreenAndSysopName) {
    // Enter alone is the blank answer, which takes the sysop's name as the user.
    keyboard_push_text("\r");
    local_logon();
    const std::vector<std::string> expected = {
        "",
        "\xDA" + BAR_31 + "\xBF",
        "\xB3          Local Logon          \xB3",
        "\xC0" + BAR_31 + "\xD9",
        "",
        "Please enter your name below (or leave blank for JORVA MELKE):",
        ">",
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(row_text(static_cast<int>(i) + 1), expected[i]) << "row " << i + 1;
    }
    EXPECT_EQ(door_info.user_first_name, "JORVA");
    EXPECT_EQ(door_info.user_last_name, "MELKE");
    EXPECT_TRUE(door_info.local_mode);
    EXPECT_EQ(door_info.time_left, 120);
    EXPECT_EQ(door_info.graphics, 3);
    EXPECT_EQ(door_info.access_level, 255);
}

TEST_F(LogonTest, LocalLogonTypedNames) {
    struct Case {
        const char* keys;
        const char* first;
        const char* last;
        bool asked_last;
    };
    // The first answer splits at its first space and the rest loses its spaces, so "bob van dyke"
    // gives VANDYKE and a leading space gives an empty first name. Without a space a second prompt
    // follows, whose answer keeps its spaces and may be empty. The long name is cut to 30
    // characters, yet the X after it is still found. In the backspace case, \x08 must be followed
    // by a character that is not a hex digit, or the escape would swallow it.
    const Case cases[] = {
        {"bob\rsmith\r", "BOB", "SMITH", true},
        {"bob van dyke\r", "BOB", "VANDYKE", false},
        {" bob smith\r", "", "BOBSMITH", false},
        {"bob\r van  der\r", "BOB", " VAN  DER", true},
        {"bob\r\r", "BOB", "", true},
        {"box\x08\x08ob smitz\x08h\r", "BOB", "SMITH", false},
        {"averyveryverylongfirstnamethatgoesonandon x\r", "AVERYVERYVERYLONGFIRSTNAMETHAT", "X",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        fresh();
        keyboard_push_text(c.keys);
        local_logon();
        EXPECT_EQ(door_info.user_first_name, c.first);
        EXPECT_EQ(door_info.user_last_name, c.last);
        bool asked = false;
        for (int row = 1; row <= 25; ++row)
            asked |= row_text(row) == "Please enter your last name:";
        EXPECT_EQ(asked, c.asked_last);
    }
}

TEST_F(LogonTest, LocalLogonNodeFromTheFirstParameter) {
    struct Case {
        std::vector<std::string> params;
        std::uint8_t node;
    };
    // Only the first parameter counts, so "/L" followed by "3" leaves node 1, as do zero, a
    // negative number and text.
    const Case cases[] = {{{"3"}, 3},  {{"/L", "3"}, 1}, {{"0"}, 1},
                          {{"-3"}, 1}, {{"12"}, 12},     {{"x"}, 1}};
    for (const Case& c : cases) {
        fresh();
        set_params(c.params);
        keyboard_push_text("\r");
        local_logon();
        EXPECT_EQ(door_info.node, c.node) << c.params[0];
    }
}

TEST_F(LogonTest, SysopLogon) {
    // Mixed case and an inner space show that the first name is upper-cased and kept whole, not
    // split as a typed name is. No keys are queued.
    door_info.sysop_first_name = "Jorva Q";
    sysop_logon();
    EXPECT_EQ(row_text(3), "\xB3        Sysop Fast Logon       \xB3");
    EXPECT_EQ(row_text(6), "Assuming user name of : JORVA Q MELKE");
    EXPECT_EQ(door_info.user_first_name, "JORVA Q");
    EXPECT_TRUE(door_info.local_mode);
    EXPECT_EQ(door_info.access_level, 255);
}

TEST_F(LogonTest, MaintLogonWritesNothing) {
    // 9 and 4 differ from the 255 the other logons set and the node 1 from fresh(), so a logon
    // that overwrote either would show.
    door_info.access_level = 9;
    door_info.node = 4;
    maint_logon();
    EXPECT_EQ(door_info.user_first_name, "SYSTEM");
    EXPECT_EQ(door_info.user_last_name, "MAINT");
    EXPECT_EQ(door_info.time_left, 120);
    EXPECT_EQ(door_info.graphics, 3);
    EXPECT_EQ(door_info.access_level, 9);
    EXPECT_EQ(door_info.node, 4);
    EXPECT_TRUE(door_info.local_mode);
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(row_text(row), "");
}

TEST_F(LogonTest, ListingNamesTheKindAndDropFile) {
    struct Case {
        BbsKind kind;
        std::uint8_t node;
        const char* drop_path;
        const char* software;
        const char* drop_file;
    };
    // The node number becomes part of the DORINFO names, with one digit or two. The kind made by a
    // cast lists "n/a" as software and an empty drop file, while Local lists "n/a" as its drop
    // file.
    const Case cases[] = {
        {BbsKind::Rbbs, 3, "C:\\BBS\\", "RBBS 16+", "DORINFO3.DEF"},
        {BbsKind::QuickBbs, 12, "", "QBBS", "DORINFO12.DEF"},
        {BbsKind::Local, 1, "", "Local", "n/a"},
        {BbsKind::PcBoard14, 1, "", "PCBoard 14", "PCBOARD.SYS"},
        {static_cast<BbsKind>(6), 1, "", "n/a", ""},
        {BbsKind::Door32, 1, "", "DOOR32", "DOOR32.SYS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.software);
        fresh();
        door_info.bbs_kind = c.kind;
        door_info.node = c.node;
        door_info.drop_path = c.drop_path;
        // The listing must advance this clock by exactly 250 ms, with no tolerance.
        const std::int64_t before = clock_now_ms();
        show_system_info();
        EXPECT_EQ(clock_now_ms() - before, 250);
        EXPECT_EQ(row_text(15), std::string("Software....: ") + c.software);
        // The expected text is trimmed too, because an empty value leaves the label's trailing
        // space, which row_text has already removed from the screen side.
        EXPECT_EQ(row_text(16), trimmed(std::string("Drop file...: ") + c.drop_file));
        EXPECT_EQ(row_text(17), trimmed(std::string("Drop Path...: ") + c.drop_path));
    }
}

TEST_F(LogonTest, ListingAfterALocalLogon) {
    keyboard_push_text("bob smith\r");
    local_logon();
    // Clears the logon's own output so the listing starts at row 1; the door_info values it set
    // remain.
    screen_reset();
    show_system_info();
    const std::vector<std::string> expected = {
        "",
        "\xDA" + std::string(28, '\xC4') + "\xBF",
        "\xB3 Current System Information \xB3",
        "\xC0" + std::string(28, '\xC4') + "\xD9",
        "",
        "   Baud rate: 0",
        "       Local: TRUE",
        "    Graphics: 3",
        "   Time left: 120",
        "    Com Port: 1",
        "        User: BOB SMITH",
        "Access level: 255",
        " Node number: 1",
        "",
        "Software....: Local",
        "Drop file...: n/a",
        "Drop Path...:",
        "",
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(row_text(static_cast<int>(i) + 1), expected[i]) << "row " << i + 1;
    }
}

TEST_F(LogonTest, ListingShowsANegativeTime) {
    // The time is shown with its sign, not clamped to zero or wrapped to a large number.
    door_info.time_left = -5;
    show_system_info();
    EXPECT_EQ(row_text(9), "   Time left: -5");
}

}  // namespace
