#include "platform/control_sequences.h"

#include "platform/ascii.h"

namespace {

void append_decimal(std::string& out, long long value) {
    if (value < 0) {
        out.push_back('-');
        value = -value;
    }
    char digits[12];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        out.push_back(digits[--count]);
}

}  // namespace

void csi_append(std::string& out, std::string_view parameters, char final_byte) {
    out += CSI;
    out += parameters;
    out.push_back(final_byte);
}

void csi_append(std::string& out, std::span<const int> numbers, char final_byte) {
    out += CSI;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) out.push_back(';');
        append_decimal(out, numbers[i]);
    }
    out.push_back(final_byte);
}

void csi_append(std::string& out, std::initializer_list<int> numbers, char final_byte) {
    csi_append(out, std::span<const int>(numbers.begin(), numbers.size()), final_byte);
}

std::string csi(std::string_view parameters, char final_byte) {
    std::string out;
    csi_append(out, parameters, final_byte);
    return out;
}

std::string csi(std::initializer_list<int> numbers, char final_byte) {
    std::string out;
    csi_append(out, numbers, final_byte);
    return out;
}

void sgr_append_attr(std::string& out, std::uint8_t attr) {
    std::array<int, 5> parameters{};
    std::size_t count = 0;
    parameters[count++] = sgr::RESET;
    if ((attr & 0x08) != 0) parameters[count++] = sgr::BOLD;
    if ((attr & 0x80) != 0) parameters[count++] = sgr::BLINK;
    parameters[count++] = sgr::FOREGROUND + ansi_hue(attr);
    parameters[count++] = sgr::BACKGROUND + ansi_hue(attr >> 4);
    csi_append(out, std::span<const int>(parameters.data(), count), 'm');
}

std::string osc(std::string_view text) {
    std::string out(OSC);
    out += text;
    out.push_back(ascii::BEL);
    return out;
}
