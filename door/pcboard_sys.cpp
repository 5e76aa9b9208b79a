// The two binary layouts of PCBOARD.SYS: one 128-byte record, read whole.

#include <cmath>

#include "door/door_info.h"
#include "door/drop_files.h"
#include "door/number_rule.h"

namespace {

constexpr std::size_t RECORD_SIZE = 128;
constexpr char BLANK = ' ';
constexpr char ZERO_BYTE = 0;

// The record as read: a shorter file reads its missing bytes as zero.
class PcboardRecord {
  public:
    // Cutting and filling to exactly 128 bytes lets the parsers read their fixed offsets without
    // asking how long the file was.
    explicit PcboardRecord(std::string_view contents) : bytes_(contents.substr(0, RECORD_SIZE)) {
        bytes_.resize(RECORD_SIZE, ZERO_BYTE);
    }
    char at(std::size_t offset) const { return bytes_[offset]; }
    std::uint8_t byte(std::size_t offset) const {
        return static_cast<std::uint8_t>(bytes_[offset]);
    }
    // The view points into this record and must not outlive it.
    std::string_view field(std::size_t offset, std::size_t size) const {
        return std::string_view(bytes_).substr(offset, size);
    }
    double mbf(std::size_t offset) const {
        return mbf_single_value(byte(offset), byte(offset + 1), byte(offset + 2), byte(offset + 3));
    }

  private:
    std::string bytes_;
};

bool is_pad(char c) {
    return c == BLANK || c == ZERO_BYTE;
}

// Blanks and zero bytes off both ends, but never below one character.
std::string_view trim_pads(std::string_view text) {
    // A field of blanks alone therefore comes out as one blank, not as an empty text.
    while (text.size() > 1 && is_pad(text.front()))
        text.remove_prefix(1);
    while (text.size() > 1 && is_pad(text.back()))
        text.remove_suffix(1);
    return text;
}

// Two characters are enough to tell the speeds apart; only "12" and "19" need the second. Anything
// else, the 'L' of a local call included, gives 300, so local mode has to be read from the record
// and not from the speed.
std::uint16_t pcboard12_speed(char first, char second) {
    if (first == '1' && second == '2') return 1200;
    if (first == '1' && second == '9') return 19200;
    if (first == '2') return 2400;
    if (first == '4') return 4800;
    if (first == '9') return 9600;
    return 300;
}

}  // namespace

double mbf_single_value(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    // The exponent byte is biased by 128 and 0 means zero; the mantissa 0.1mmm... has its
    // leading one hidden where the sign bit sits.
    if (b3 == 0) return 0.0;
    // The mask takes off the sign bit and 0x800000 puts the hidden one in its place. Bytes 00 00
    // 20 84 (hexadecimal) give the mantissa 0xA00000, and 10485760 times 2 to the power 132 - 128
    // - 24 = -20 is 10.
    const std::uint32_t mantissa = 0x800000u | (static_cast<std::uint32_t>(b2 & 0x7Fu) << 16) |
                                   (static_cast<std::uint32_t>(b1) << 8) | b0;
    const double value = std::ldexp(static_cast<double>(mantissa), static_cast<int>(b3) - 128 - 24);
    return (b2 & 0x80u) != 0 ? -value : value;
}

// The arguments are seconds, each cut to a whole number before the sum: 3600, 90.7 and 1000 give
// 2690 seconds, or 44.83 minutes, rounded to 45.
std::int16_t pcboard12_minutes(double a, double b, double c) {
    const double seconds = std::trunc(a) + std::trunc(b) - std::trunc(c);
    const double minutes = std::round(seconds / 60.0);  // halves away from zero
    // Limiting the value while it is still a double keeps the cast below within range.
    if (minutes > 255.0) return 255;
    if (minutes < 0.0) return 0;
    return static_cast<std::int16_t>(minutes);
}

void parse_pcboard12(std::string_view contents) {
    const PcboardRecord record(contents);
    DoorInfo& d = door_info;
    d.baud_rate = pcboard12_speed(record.at(10), record.at(11));
    d.local_mode = record.at(10) == 'L';
    // The first blank or zero byte ends the first name; later ones are dropped.
    const std::string_view name = record.field(14, 25);
    std::string first, last;
    std::size_t i = 0;
    while (i < name.size() && !is_pad(name[i]))
        first.push_back(name[i++]);
    for (; i < name.size(); ++i) {
        if (!is_pad(name[i])) last.push_back(name[i]);
    }
    d.user_first_name = door_field(first, USER_NAME_LENGTH);
    d.user_last_name = door_field(last, USER_NAME_LENGTH);
    // Any byte other than '0' means 3, even the zero byte of a record that was too short.
    d.graphics = record.at(57) == '0' ? 1 : 3;
    d.time_left = pcboard12_minutes(record.mbf(72), record.mbf(76), record.mbf(80));
    d.access_level = 0;
}

void parse_pcboard14(std::string_view contents) {
    const PcboardRecord record(contents);
    DoorInfo& d = door_info;
    d.graphics = record.at(11) == 'Y' ? 3 : 1;
    std::string_view speed = record.field(13, 5);
    // number_value refuses blanks at the end, so "2400 " would read as 0 without this. Text that
    // is no number also gives 0, which makes the call local below.
    while (!speed.empty() && speed.back() == BLANK)
        speed.remove_suffix(1);
    d.baud_rate = number_value(speed);
    d.user_first_name = door_field(trim_pads(record.field(25, 15)), USER_NAME_LENGTH);
    const std::string_view full = record.field(84, 25);
    const std::size_t blank = full.find(BLANK);
    // The last name is all that follows the first blank, with inner blanks kept, unlike in
    // parse_pcboard12. A name without a blank is taken whole.
    const std::string_view last = blank == std::string_view::npos ? full : full.substr(blank + 1);
    d.user_last_name = door_field(trim_pads(last), USER_NAME_LENGTH);
    // Low byte first: 0x2C, 0x01 is 300 minutes. The cast then reads the 16 bits as signed, so
    // 0xFFFF is -1.
    const auto minutes = static_cast<std::uint16_t>(record.byte(109) | (record.byte(110) << 8));
    d.time_left = static_cast<std::int16_t>(minutes);
    // Needs the speed set above: speed 0 forces port 0. A character that is no digit also gives 0,
    // and either zero means local mode.
    d.com_port = d.baud_rate == 0 ? 0 : number_u8(record.field(125, 1));
    d.access_level = 50;
    d.local_mode = d.baud_rate == 0 || d.com_port == 0;
}
