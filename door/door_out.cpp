#include "door/door_out.h"

#include <charconv>
#include <cstring>
#include <limits>

#include "door/terminal.h"

DoorOut door_out;

DoorOut& DoorOut::operator<<(std::string_view text) {
    for (const char c : text) {
        if (used_ == BUFFER_SIZE) flush();
        buffer_[used_++] = c;
    }
    end_of_write();
    return *this;
}

DoorOut& DoorOut::write_signed(long long value) {
    char digits[std::numeric_limits<long long>::digits10 + 3];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return *this << std::string_view(digits, static_cast<std::size_t>(result.ptr - digits));
}

DoorOut& DoorOut::write_unsigned(unsigned long long value) {
    char digits[std::numeric_limits<unsigned long long>::digits10 + 2];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return *this << std::string_view(digits, static_cast<std::size_t>(result.ptr - digits));
}

void DoorOut::end_of_write() {
    if (unit_buffered_) flush();
}

void DoorOut::flush() {
    // Taken out first: a character's write may end the program, whose way out may write here.
    char pending[BUFFER_SIZE];
    const std::size_t count = used_;
    std::memcpy(pending, buffer_, count);
    used_ = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = pending[i];
        if (c == '\n') {
            // A line end is CR LF, passed on one character at a time like the rest.
            door_write("\r");
            door_write("\n");
        } else {
            door_write(std::string_view(&c, 1));
        }
    }
}

void DoorOut::open() {
    unit_buffered_ = true;
}

void door_out_open() {
    door_out.open();
}
