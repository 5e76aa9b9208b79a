// The two PCBOARD.SYS layouts: speeds, the 4-byte binary time values, names and graphics.

#include "tests/door/drop_file_fixture.h"

namespace {

TEST(PcboardSys, OlderLayoutSpeeds) {
    struct Case {
        const char* speed;
        std::uint16_t baud;
        bool local;
    };
    // The field holds the first two digits of the speed, so "96" gives 9600. "38" and blanks come
    // out as 300; "L " does too, but also sets local_mode.
    const Case cases[] = {{"19", 19200, false}, {"14", 300, false},  {"12", 1200, false},
                          {"24", 2400, false},  {"48", 4800, false}, {"96", 9600, false},
                          {"38", 300, false},   {"L ", 300, true},   {"  ", 300, false}};
    for (const Case& c : cases) {
        door_info_reset();
        parse_pcboard12(pcboard12_record(c.speed, 60, 0, 0));
        EXPECT_EQ(door_info.baud_rate, c.baud) << c.speed;
        EXPECT_EQ(door_info.local_mode, c.local) << c.speed;
    }
}

TEST(PcboardSys, OlderLayoutTimeValues) {
    struct Case {
        double a, b, c;
        std::int16_t minutes;
    };
    // The result is (a + b - c) / 60 with a half rounded up, held to 0..255: 15270 is 254.5
    // minutes and gives 255, 15269 gives 254. Each value loses its fraction before the sum, so
    // 29.99 and 0.99 count as 29 and give 0, where 30.98 would give 1.
    const Case cases[] = {
        {3000, 1800, 3000, 30}, {20000, 0, 0, 255},  {15300, 0, 0, 255}, {15270, 0, 0, 255},
        {15269, 0, 0, 254},     {89, 0, 0, 1},       {29, 0, 0, 0},      {30, 0, 0, 1},
        {59.9, 0, 0, 1},        {29.99, 0.99, 0, 0}, {0, 0, 600, 0},     {1e30, 0, 0, 255},
        {-3000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        door_info_reset();
        parse_pcboard12(pcboard12_record("19", c.a, c.b, c.c));
        EXPECT_EQ(door_info.time_left, c.minutes) << c.a << " + " << c.b << " - " << c.c;
    }
}

TEST(PcboardSys, MbfValues) {
    EXPECT_EQ(mbf_single_value(0, 0, 0, 0x81), 1.0);
    EXPECT_EQ(mbf_single_value(0, 0, 0x80, 0x81), -1.0);
    // The mantissa is stored low byte first with its leading 1 implied, and exponent byte 0x81
    // means 2^0. Here 1 + 0x3B80/0x8000 = 1.46484375, times 2^(0x8C - 0x81) = 2048, is 3000.
    EXPECT_EQ(mbf_single_value(0, 0x80, 0x3B, 0x8C), 3000.0);
    // A zero exponent byte means zero, whatever the mantissa holds.
    EXPECT_EQ(mbf_single_value(0x12, 0x34, 0x56, 0), 0.0);
    EXPECT_EQ(mbf_single_value(0, 0, 0x40, 0x80), 0.75);
    EXPECT_EQ(mbf_single_value(0, 0, 0x40, 0x7F), 0.375);
}

TEST(PcboardSys, OlderLayoutNameAndGraphics) {
    std::string rec = pcboard12_record("19", 0, 0, 0);
    // The explicit length 14 keeps the embedded zeros, and 11 more fill the 25-byte field so later
    // offsets stay put. Zeros and the blank inside the last name are dropped.
    rec.replace(14, 25, std::string("JOHN\0\0Q \0SMITH", 14) + std::string(11, '\0'));
    rec[57] = '0';
    door_info_reset();
    parse_pcboard12(rec);
    EXPECT_EQ(door_info.user_first_name, "JOHN");
    EXPECT_EQ(door_info.user_last_name, "QSMITH");
    EXPECT_EQ(door_info.graphics, 1);
    EXPECT_EQ(door_info.access_level, 0);
}

TEST(PcboardSys, NewerLayout) {
    struct Case {
        char graphics_flag;
        const char* speed;
        const char* full_name;
        char port;
        std::uint8_t graphics;
        std::uint16_t baud;
        const char* last;
        std::uint8_t com;
        bool local;
    };
    // Port '0' or speed 0 is enough to make the call local with com_port 0. A full name without a
    // blank serves whole as the last name, and "96 00" is no number, so it gives 0.
    const Case cases[] = {
        {'Y', "2400 ", "MARY ANN LEE", '2', 3, 2400, "ANN LEE", 2, false},
        {'N', "9600 ", "CHER", '1', 1, 9600, "CHER", 1, false},
        {'7', "0    ", "A B", '1', 1, 0, "B", 0, true},
        {'X', "19200", "A  B", '0', 1, 19200, "B", 0, true},
        {'Y', "96 00", "A B", '1', 3, 0, "B", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full_name);
        std::string rec(128, '\0');
        rec[11] = c.graphics_flag;
        rec.replace(13, 5, c.speed);
        rec.replace(25, 15, "  MARY         ");
        const std::string full = c.full_name;
        rec.replace(84, full.size(), full);
        // The minutes are stored low byte first: 0x012C is 300.
        rec[109] = static_cast<char>(0x2C);
        rec[110] = static_cast<char>(0x01);
        rec[125] = c.port;
        door_info_reset();
        parse_pcboard14(rec);
        EXPECT_EQ(door_info.graphics, c.graphics);
        EXPECT_EQ(door_info.baud_rate, c.baud);
        EXPECT_EQ(door_info.user_first_name, "MARY");
        EXPECT_EQ(door_info.user_last_name, c.last);
        EXPECT_EQ(door_info.com_port, c.com);
        EXPECT_EQ(door_info.local_mode, c.local);
        EXPECT_EQ(door_info.time_left, 300);
        EXPECT_EQ(door_info.access_level, 50);
    }
}

TEST(PcboardSys, ShortFileReadsZeros) {
    door_info_reset();
    // The literal is split because "\02400" would start with the octal escape \024. Its 17 bytes
    // end after "2400", and what lies beyond reads as zeros.
    parse_pcboard14(
        std::string_view("\0\0\0\0\0\0\0\0\0\0\0Y\0"
                         "2400",
                         17));
    EXPECT_EQ(door_info.graphics, 3);
    EXPECT_EQ(door_info.baud_rate, 0);  // the fifth speed byte is a zero byte
    EXPECT_TRUE(door_info.local_mode);
    EXPECT_EQ(door_info.time_left, 0);
    door_info_reset();
    parse_pcboard12("");
    EXPECT_EQ(door_info.baud_rate, 300);
    EXPECT_EQ(door_info.time_left, 0);
    EXPECT_EQ(door_info.user_first_name, "");
}

}  // namespace
