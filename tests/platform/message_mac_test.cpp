// The league's MAC is the standard HMAC-SHA256, so that any other implementation can check it;
// a code that differs anywhere, or is not in the one form written, is refused.

#include <gtest/gtest.h>

#include "platform/message_mac.h"

namespace {

// RFC 4231, test case 2.
constexpr std::string_view KEY = "Jefe";
constexpr std::string_view MESSAGE = "what do ya want for nothing?";
constexpr std::string_view MAC = "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843";

TEST(MessageMac, IsHmacSha256InLowercaseHexAndOnlyTheExactCodeVerifies) {
    EXPECT_EQ(message_mac_hex(KEY, MESSAGE), MAC);
    EXPECT_TRUE(message_mac_verifies(KEY, MESSAGE, MAC));
    std::string last_digit_changed(MAC);
    last_digit_changed.back() = '2';
    std::string upper_case(MAC);
    for (char& c : upper_case)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& wrong : {last_digit_changed, upper_case, std::string(MAC.substr(1)),
                                     std::string(MAC) + "0", std::string()})
        EXPECT_FALSE(message_mac_verifies(KEY, MESSAGE, wrong)) << wrong;
    EXPECT_FALSE(message_mac_verifies("Jeff", MESSAGE, MAC));
    EXPECT_FALSE(message_mac_verifies(KEY, "what do ya want for nothing!", MAC));
}

}  // namespace
