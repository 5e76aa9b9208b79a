#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "door/door_out.h"
#include "door/terminal.h"
#include "tests/support/fake_port.h"
#include "tests/support/test_env.h"

namespace {

class DoorOutTest : public DoorTest {
  protected:
    void SetUp() override {
        DoorTest::SetUp();
        remote_caller();
        door_out_open();
    }
};

// Whatever the width or signedness of a number, it goes as plain decimal; a character of any
// signedness goes as itself, as a C++ stream writes them.
TEST_F(DoorOutTest, NumbersAsPlainDecimalAndCharactersAsThemselves) {
    door_out << std::numeric_limits<std::int16_t>::min() << ' ' << std::int16_t{500} << ' '
             << std::numeric_limits<std::int32_t>::min() << ' '
             << std::numeric_limits<std::uint64_t>::max() << ' ' << 0 << ' ' << true
             << static_cast<unsigned char>(0xDB) << static_cast<signed char>('x') << "\n";
    EXPECT_EQ(fake_port.sent, "-32768 500 -2147483648 18446744073709551615 0 1\xDBx\r\n");
}

// A write longer than the 128-character buffer reaches the caller whole and in order, each line
// end as CR LF, none of them counted as a line of the "<More>" pause.
TEST_F(DoorOutTest, AWriteLongerThanTheBufferArrivesWholeAndInOrder) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += std::to_string(i) + (i % 10 == 9 ? "\n" : " ");
    std::string expected;
    for (const char c : text)
        expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const int lines_before = terminal.line_count;
    door_out << text;
    EXPECT_EQ(fake_port.sent, expected);
    EXPECT_EQ(terminal.line_count, lines_before);
}

}  // namespace
