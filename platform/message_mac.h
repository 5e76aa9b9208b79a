#pragma once
// A message authentication code (HMAC-SHA256) under a secret key two systems share: without the
// key nobody can make the code of any text, nor change a text and keep its code.

#include <string>
#include <string_view>

// 64 lowercase hexadecimal digits.
inline constexpr std::size_t MESSAGE_MAC_HEX_LENGTH = 64;

std::string message_mac_hex(std::string_view key, std::string_view message);
// Whether `mac_hex` is the code of `message` under `key`, compared in constant time so that the
// time taken tells nothing of how much of a forged code was right.
bool message_mac_verifies(std::string_view key, std::string_view message, std::string_view mac_hex);
