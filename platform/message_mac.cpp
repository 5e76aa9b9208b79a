/*
 * Turns a key and message into an HMAC-SHA256 code in hexadecimal, and checks a given code by
 * decoding it to bytes and comparing those with a freshly computed code.
 */
#include "platform/message_mac.h"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <optional>

namespace {

using Mac = std::array<unsigned char, crypto_auth_hmacsha256_BYTES>;

Mac mac_of(std::string_view key, std::string_view message) {
    // The library asks for it before any other call; it is cheap again once done.
    static const bool ready = sodium_init() >= 0;
    (void)ready;
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()),
                                key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size());
    Mac mac{};
    crypto_auth_hmacsha256_final(&state, mac.data());
    // The state holds material derived from the key, so it is wiped before its stack space is
    // reused.
    sodium_memzero(&state, sizeof state);
    return mac;
}

// Upper-case digits give -1 too, so each code has just one accepted spelling.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<Mac> mac_from_hex(std::string_view hex) {
    // The loop below reads up to hex[63] without a bounds check, so the length must be settled
    // first.
    if (hex.size() != MESSAGE_MAC_HEX_LENGTH) return std::nullopt;
    Mac mac{};
    for (std::size_t i = 0; i < mac.size(); ++i) {
        const int high = hex_digit(hex[2 * i]), low = hex_digit(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // "af" gives 10 * 16 + 15 = 175.
        mac[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return mac;
}

}  // namespace

std::string message_mac_hex(std::string_view key, std::string_view message) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    // An unsigned byte keeps both indexes within 0..15; 175 gives 'a', then 'f'.
    for (unsigned char byte : mac_of(key, message)) {
        hex += DIGITS[byte >> 4];
        hex += DIGITS[byte & 15];
    }
    return hex;
}

bool message_mac_verifies(std::string_view key, std::string_view message,
                          std::string_view mac_hex) {
    const std::optional<Mac> given = mac_from_hex(mac_hex);
    // Malformed text fails here, before any code is computed.
    if (!given) return false;
    const Mac expected = mac_of(key, message);
    return sodium_memcmp(given->data(), expected.data(), expected.size()) == 0;
}
