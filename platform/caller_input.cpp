#include "platform/caller_input.h"

#include "platform/ascii.h"

namespace {

// A sequence longer than this is line noise: what follows is typing again.
constexpr std::size_t MAX_SEQUENCE = 32;

bool is_cursor_final(char c) {
    return c == 'A' || c == 'B' || c == 'C' || c == 'D';
}

}  // namespace

void CallerInput::sequence_done(char final_byte, std::string& out) {
    state_ = State::data;
    // Modifiers (ESC [ 1 ; 5 A) and the application mode (ESC O A) still mean the cursor key.
    if (is_cursor_final(final_byte)) {
        out.push_back(ascii::ESC);
        out.push_back('[');
        out.push_back(final_byte);
    }
}

void CallerInput::decode(const std::uint8_t* bytes, std::size_t count, std::string& out) {
    for (std::size_t i = 0; i < count; ++i) {
        const char b = static_cast<char>(bytes[i]);
        switch (state_) {
            case State::after_cr:
                state_ = State::data;
                if (b == ascii::LF || b == ascii::NUL) break;  // the rest of one Enter
                [[fallthrough]];
            case State::data:
                if (b == ascii::ESC) {
                    state_ = State::escape;
                } else if (b == ascii::NUL) {
                    state_ = State::extended;
                } else if (b == ascii::CR || b == ascii::LF) {
                    out.push_back(ascii::CR);
                    if (b == ascii::CR) state_ = State::after_cr;
                } else if (b == ascii::DEL) {
                    out.push_back(ascii::BS);
                } else {
                    out.push_back(b);
                }
                break;
            case State::escape:
                sequence_length_ = 0;
                if (b == '[') {
                    state_ = State::csi;
                } else if (b == 'O') {
                    state_ = State::ss3;
                } else if (b == ascii::ESC) {
                    out.push_back(ascii::ESC);  // the first was a key; the second may start one
                } else {
                    out.push_back(ascii::ESC);
                    state_ = State::data;
                    --i;
                }
                break;
            case State::csi: {
                const auto code = static_cast<std::uint8_t>(b);
                if (sequence_length_ == 0 && b == '[') {
                    state_ = State::csi_bracket;  // ESC [ [ A: a console's function key
                } else if (code >= 0x20 && code <= 0x3F && ++sequence_length_ <= MAX_SEQUENCE) {
                    // parameters and intermediates
                } else if (code >= 0x40 && code <= 0x7E) {
                    sequence_done(b, out);
                } else {
                    state_ = State::data;  // broken off: the byte is typing again
                    --i;
                }
                break;
            }
            case State::csi_bracket:
                state_ = State::data;
                break;
            case State::extended:
                out.push_back(ascii::NUL);  // the scan code goes as it is, whatever its value
                out.push_back(b);
                state_ = State::data;
                break;
            case State::ss3:
                if (static_cast<std::uint8_t>(b) >= 0x40 && static_cast<std::uint8_t>(b) <= 0x7E) {
                    sequence_done(b, out);
                } else {
                    out.push_back(ascii::ESC);  // ESC and O typed as keys
                    out.push_back('O');
                    state_ = State::data;
                    --i;
                }
                break;
        }
    }
}

void CallerInput::give_up(std::string& out) {
    if (state_ == State::escape) {
        out.push_back(ascii::ESC);
    } else if (state_ == State::ss3) {
        out.push_back(ascii::ESC);
        out.push_back('O');
    }
    if (holding()) state_ = State::data;
}
