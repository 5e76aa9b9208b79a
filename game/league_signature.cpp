/*
 * Appends a MAC line to a body and cuts a received file at that line again; league_split_signed
 * checks only the shape, so its two views must go on to league_mac_verifies before the body is
 * believed.
 */
#include "game/league_signature.h"

#include <algorithm>

#include "game/league_packet.h"
#include "platform/message_mac.h"

namespace {

constexpr std::string_view MAC_KEYWORD = "MAC ";

}  // namespace

std::string league_key_problem(std::string_view key) {
    if (key.empty()) return "missing";
    if (key.size() < LEAGUE_KEY_MIN_LENGTH)
        return "shorter than " + std::to_string(LEAGUE_KEY_MIN_LENGTH) + " characters";
    if (key.size() > LEAGUE_KEY_MAX_LENGTH)
        return "longer than " + std::to_string(LEAGUE_KEY_MAX_LENGTH) + " characters";
    // Bytes above 127 are refused whether char is signed (negative, so below the blank) or
    // unsigned (above the tilde).
    if (std::any_of(key.begin(), key.end(), [](char c) { return c <= ' ' || c > '~'; }))
        return "not one word of printable ASCII";
    return "";
}

std::string league_signed(std::string_view body, std::string_view key) {
    // The body must end with a line end, or the MAC keyword joins its last line and splitting
    // fails.
    return std::string(body) + std::string(MAC_KEYWORD) + message_mac_hex(key, body) + "\n";
}

std::string league_split_signed(std::string_view text, std::string_view& body,
                                std::string_view& mac) {
    if (text.size() > LEAGUE_FILE_LIMIT)
        return "larger than " + std::to_string(LEAGUE_FILE_LIMIT) + " bytes";
    if (text.empty() || !text.ends_with('\n')) return "truncated: the last line has no line end";
    // The search starts before the final line end. For a lone line end the start wraps to npos,
    // which leaves an empty line that the check below refuses.
    const std::size_t previous_end = text.rfind('\n', text.size() - 2);
    const std::size_t last = previous_end == std::string_view::npos ? 0 : previous_end + 1;
    const std::string_view line = text.substr(last, text.size() - 1 - last);
    if (!line.starts_with(MAC_KEYWORD) ||
        line.size() != MAC_KEYWORD.size() + MESSAGE_MAC_HEX_LENGTH)
        return "truncated or unsigned: the last line is no MAC line";
    // Both results are views into `text`, which must outlive them; on a refusal neither is set.
    body = text.substr(0, last);
    mac = line.substr(MAC_KEYWORD.size());
    return "";
}

bool league_mac_verifies(std::string_view body, std::string_view mac, std::string_view key) {
    return message_mac_verifies(key, body, mac);
}
