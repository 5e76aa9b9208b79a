#pragma once
// door_out: the game's formatted output stream. Every character reaches door_write, one at a
// time, before the write returns; a line end is CR LF and does not count for the "<More>" pause.
// Numbers are plain decimal text. It is no C++ stream: one of those builds the whole C++ locale
// when it is made, a twentieth of the door's start-up, for three numbers a game prints.

#include <concepts>
#include <cstddef>
#include <string_view>
#include <type_traits>

template <typename T>
concept DoorOutCharacter =
    std::same_as<T, char> || std::same_as<T, signed char> || std::same_as<T, unsigned char>;

class DoorOut {
  public:
    DoorOut& operator<<(std::string_view text);
    DoorOut& operator<<(const char* text) { return *this << std::string_view(text); }
    // Characters are written as characters, as a stream writes them, whatever their signedness.
    template <DoorOutCharacter T>
    DoorOut& operator<<(T ch) {
        const char c = static_cast<char>(ch);
        return *this << std::string_view(&c, 1);
    }
    template <std::integral T>
    requires(!DoorOutCharacter<T> && !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> &&
             !std::same_as<T, char16_t> && !std::same_as<T, char32_t>) DoorOut&
    operator<<(T value) {
        if constexpr (std::is_signed_v<T>) {
            return write_signed(value);
        } else {
            return write_unsigned(value);
        }
    }

    // Every write passes its characters on when it ends (until then they wait in the buffer
    // while it has room).
    void open();
    void flush();

  private:
    DoorOut& write_signed(long long value);
    DoorOut& write_unsigned(unsigned long long value);
    void end_of_write();

    static constexpr std::size_t BUFFER_SIZE = 128;
    char buffer_[BUFFER_SIZE] = {};
    std::size_t used_ = 0;
    bool unit_buffered_ = false;
};

extern DoorOut door_out;
// Opens door_out for output: from now on each write is flushed as it ends.
void door_out_open();
