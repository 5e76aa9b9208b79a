#pragma once
// The league files' authentication. Every member shares a secret key with the hub alone: the
// member signs its packets with it and the hub signs that member's copy of the table with it, so
// that a file is taken only from the one system that could have made it. The mailer's session
// password proves only that a file came from some member.

#include <string>
#include <string_view>

inline constexpr std::size_t LEAGUE_KEY_MIN_LENGTH = 16;
inline constexpr std::size_t LEAGUE_KEY_MAX_LENGTH = 128;

// "" for a key fit to use, else why not, without the key: 16 to 128 printable ASCII characters
// and no blank.
std::string league_key_problem(std::string_view key);
// The file as sent: `body` (a formatted packet or table) and its MAC line.
std::string league_signed(std::string_view body, std::string_view key);
// A received file cut into its body and the MAC its last line gives; "" or why it has no such
// line (too large, truncated, unsigned).
std::string league_split_signed(std::string_view text, std::string_view& body,
                                std::string_view& mac);
// Whether `mac` is the body's under `key`, compared in constant time.
bool league_mac_verifies(std::string_view body, std::string_view mac, std::string_view key);
