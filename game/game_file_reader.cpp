#include "game/game_file_reader.h"

#include "platform/dos/dos_files.h"
#include "platform/number_scan.h"
#include "platform/pc_text.h"

namespace {

constexpr char CR = 13, LF = 10, EOF_MARK = 26;
// Only this many characters of a number's run take part in its conversion.
constexpr std::size_t NUMBER_RUN_LENGTH = 32;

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

GameFileReader::GameFileReader(std::string_view contents) : data_(contents) {
    const std::size_t mark = data_.find(EOF_MARK);
    if (mark != std::string_view::npos) data_ = data_.substr(0, mark);
}

void GameFileReader::skip_line() {
    while (pos_ < data_.size()) {
        const char c = data_[pos_++];
        if (c == LF) return;
        if (c == CR) {
            if (pos_ < data_.size() && data_[pos_] == LF) ++pos_;
            return;
        }
    }
}

std::int32_t GameFileReader::read_number() {
    while (pos_ < data_.size() && pc_code(data_[pos_]) <= 32)
        ++pos_;
    const std::size_t start = pos_;
    while (pos_ < data_.size() && pc_code(data_[pos_]) > 32)
        ++pos_;
    const std::string_view run = data_.substr(start, pos_ - start).substr(0, NUMBER_RUN_LENGTH);
    skip_line();
    if (run.empty()) return 0;  // the end of the data
    std::int32_t value = 0;
    if (!convert_number(run, value)) {
        if (error_ == 0) error_ = dos_error::INVALID_NUMERIC_FORMAT;
        return 0;
    }
    return value;
}

std::string GameFileReader::read_text(std::size_t max_length) {
    std::string text;
    while (pos_ < data_.size() && data_[pos_] != CR && data_[pos_] != LF) {
        if (text.size() < max_length) text += data_[pos_];
        ++pos_;
    }
    skip_line();
    return text;
}
