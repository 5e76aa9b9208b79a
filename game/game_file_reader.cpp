#include "game/game_file_reader.h"

#include "platform/dos/dos_files.h"
#include "platform/number_scan.h"
#include "platform/pc_text.h"

namespace {

// Only this many characters of a number's run take part in its conversion.
constexpr std::size_t NUMBER_RUN_LENGTH = 32;

std::size_t first_above_blank(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (pc_code(line[i]) > 32) return i;
    }
    return std::string_view::npos;
}

}  // namespace

bool convert_number(std::string_view text, std::int32_t& value) {
    value = 0;
    const ScannedNumber number = scan_number(text, NumberDigits::DecimalOrDollarHex);
    if (number.digit_count == 0 || number.end != text.size()) return false;
    constexpr std::uint64_t LARGEST_NEGATIVE = std::uint64_t{INT32_MAX} + 1;
    if (number.magnitude > (number.negative ? LARGEST_NEGATIVE : std::uint64_t{INT32_MAX}))
        return false;
    const auto magnitude = static_cast<std::int64_t>(number.magnitude);
    value = static_cast<std::int32_t>(number.negative ? -magnitude : magnitude);
    return true;
}

std::int16_t low_16_signed(std::int32_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value)));
}

std::uint16_t low_16_unsigned(std::int32_t value) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value));
}

GameFileReader::GameFileReader(std::string_view contents) : lines_(contents) {}

std::int32_t GameFileReader::read_number() {
    // A number skips every character of code 32 or less, line ends and empty lines included; the
    // rest of the line it stands on is skipped with it.
    std::string line;
    std::size_t start = std::string::npos;
    while (start == std::string::npos && !lines_.at_end()) {
        line = lines_.read_line(std::string::npos);
        start = first_above_blank(line);
    }
    if (start == std::string::npos) return 0;  // the end of the data
    std::size_t end = start;
    while (end < line.size() && pc_code(line[end]) > 32)
        ++end;
    const std::string_view run = std::string_view(line).substr(start, end - start);
    std::int32_t value = 0;
    if (!convert_number(run.substr(0, NUMBER_RUN_LENGTH), value)) {
        if (error_ == 0) error_ = dos_error::INVALID_NUMERIC_FORMAT;
        return 0;
    }
    return value;
}

std::string GameFileReader::read_text(std::size_t max_length) {
    return lines_.read_line(max_length);
}
