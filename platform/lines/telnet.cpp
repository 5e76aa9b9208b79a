/*
 * Separates the caller's data from telnet commands on the way in and doubles 0xFF on the way out.
 * decode runs a state machine byte by byte; its state lives in the codec, so a command may be
 * split between two calls. It passes option commands to on_option, which writes the replies, and a
 * finished subnegotiation to on_subnegotiation. The terminal's name is a conversation of its own:
 * request_terminal_type has to go first, the client's WILL makes take_terminal_type_request yield
 * the question once, and the answer ends up in terminal_type_. The encoding functions keep no
 * state.
 */
#include "platform/lines/telnet.h"

#include <cstring>

#include "platform/ascii.h"

namespace {
void say(std::string& out, std::uint8_t verb, std::uint8_t option) {
    out.push_back(static_cast<char>(telnet::IAC));
    out.push_back(static_cast<char>(verb));
    out.push_back(static_cast<char>(option));
}
}  // namespace

std::string TelnetCodec::opening_offer() {
    std::string out;
    say(out, telnet::WILL, telnet::OPT_ECHO);
    say(out, telnet::WILL, telnet::OPT_SGA);
    // Marked as on before the client answers, so its agreeing DO needs no reply; a DONT switches
    // the option off again and gets a WONT.
    local_[telnet::OPT_ECHO] = local_[telnet::OPT_SGA] = true;
    return out;
}

std::string TelnetCodec::request_terminal_type() {
    std::string out;
    if (ttype_state_ != TerminalTypeState::not_asked) return out;
    say(out, telnet::DO, telnet::OPT_TTYPE);
    ttype_state_ = TerminalTypeState::asked;
    return out;
}

std::string TelnetCodec::take_terminal_type_request() {
    if (!type_request_due_) return {};
    // Handed out once per agreement. These six bytes stay out of `replies`, which holds whole
    // three-byte replies.
    type_request_due_ = false;
    return {static_cast<char>(telnet::IAC),       static_cast<char>(telnet::SB),
            static_cast<char>(telnet::OPT_TTYPE), static_cast<char>(telnet::TTYPE_SEND),
            static_cast<char>(telnet::IAC),       static_cast<char>(telnet::SE)};
}

void TelnetCodec::on_subnegotiation() {
    // IAC SB TTYPE IS name IAC SE; only the first answer counts.
    if (subneg_.size() < 2 || static_cast<std::uint8_t>(subneg_[0]) != telnet::OPT_TTYPE ||
        static_cast<std::uint8_t>(subneg_[1]) != telnet::TTYPE_IS ||
        ttype_state_ != TerminalTypeState::accepted) {
        return;
    }
    // decode kept at most 42 bytes, two of header and 40 of name, so a longer name arrives cut.
    // The bytes 24 0 'A' 'N' 'S' 'I' give ANSI.
    terminal_type_ = subneg_.substr(2);
    ttype_state_ = TerminalTypeState::answered;
}

// Also guards local_, which has four entries: options 0, 1 and 3 fit, while 24 would index past
// its end. Test this before using local_[option].
bool TelnetCodec::supported_locally(std::uint8_t option) {
    return option == telnet::OPT_BINARY || option == telnet::OPT_ECHO || option == telnet::OPT_SGA;
}

// Answers follow RFC 854's rule: never acknowledge a request for the state already in force, so
// two peers can never loop.
void TelnetCodec::on_option(std::uint8_t verb, std::uint8_t option, std::string& replies) {
    switch (verb) {
        case telnet::DO:
            if (!supported_locally(option)) {
                say(replies, telnet::WONT, option);
            } else if (!local_[option]) {
                local_[option] = true;
                say(replies, telnet::WILL, option);
            }
            break;
        case telnet::DONT:
            if (supported_locally(option) && local_[option]) {
                local_[option] = false;
                say(replies, telnet::WONT, option);
            }
            break;
        case telnet::WILL:
            if (option == telnet::OPT_TTYPE && ttype_state_ == TerminalTypeState::asked) {
                // The request for the name is no option reply: the line sends it itself.
                ttype_state_ = TerminalTypeState::accepted;
                type_request_due_ = true;
            } else if (option == telnet::OPT_TTYPE &&
                       ttype_state_ != TerminalTypeState::not_asked) {
                // already agreed: never acknowledged twice
            } else if (option != telnet::OPT_BINARY) {
                // An offer of the terminal type that was not asked for ends here too and is
                // refused.
                say(replies, telnet::DONT, option);
            } else if (!remote_binary_) {
                remote_binary_ = true;
                say(replies, telnet::DO, option);
            }
            break;
        case telnet::WONT:
            if (option == telnet::OPT_TTYPE && (ttype_state_ == TerminalTypeState::asked ||
                                                ttype_state_ == TerminalTypeState::accepted)) {
                ttype_state_ = TerminalTypeState::refused;
            } else if (option == telnet::OPT_BINARY && remote_binary_) {
                remote_binary_ = false;
                say(replies, telnet::DONT, option);
            }
            break;
        default:
            break;
    }
}

void TelnetCodec::decode(const std::uint8_t* bytes, std::size_t count, std::string& data,
                         std::string& replies) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t b = bytes[i];
        switch (state_) {
            case State::after_cr:
                // Swallows one NUL or LF at most. Another byte falls through and is treated in
                // full, so CR CR gives two CRs and CR IAC starts a command.
                state_ = State::data;
                if (b == 0 || b == ascii::LF) break;  // CR NUL and CR LF are one CR
                [[fallthrough]];
            case State::data:
                if (b == telnet::IAC) {
                    state_ = State::command;
                } else {
                    data.push_back(static_cast<char>(b));
                    // The CR has already gone to `data`, so Enter reaches the program without
                    // waiting for the byte that follows.
                    if (b == ascii::CR) state_ = State::after_cr;
                }
                break;
            case State::command:
                if (b == telnet::IAC) {
                    data.push_back(static_cast<char>(b));
                    state_ = State::data;
                } else if (b >= telnet::WILL) {
                    verb_ = b;
                    state_ = State::option;
                } else if (b == telnet::SB) {
                    subneg_length_ = 0;
                    subneg_.clear();
                    state_ = State::subneg;
                } else {
                    state_ = State::data;  // NOP, GA, AYT, BRK and friends: nothing to keep
                }
                break;
            case State::option:
                on_option(verb_, b, replies);
                state_ = State::data;
                break;
            case State::subneg:
                if (b == telnet::IAC) {
                    state_ = State::subneg_command;
                } else if (++subneg_length_ > telnet::MAX_SUBNEGOTIATION) {
                    // Byte 513 is dropped with the rest of the subnegotiation, and decoding goes
                    // on as data from the byte after it.
                    state_ = State::data;
                } else if (subneg_.size() < telnet::MAX_TERMINAL_TYPE + 2) {
                    subneg_.push_back(static_cast<char>(b));
                }
                break;
            case State::subneg_command:
                if (b == telnet::IAC) {
                    state_ = State::subneg;  // an escaped 0xFF inside the subnegotiation
                } else if (b == telnet::SE) {
                    state_ = State::data;
                    on_subnegotiation();
                } else {
                    // A malformed end: take it as the command it names.
                    state_ = State::command;
                    // The byte is read again in the command state, so IAC SB 24 IAC WILL 1 still
                    // yields WILL 1. If i is 0 it wraps round, and the loop's ++i brings it back
                    // to 0.
                    --i;
                }
                break;
        }
    }
}

void TelnetCodec::encode(std::uint8_t byte, std::string& out) {
    out.push_back(static_cast<char>(byte));
    if (byte == telnet::IAC) out.push_back(static_cast<char>(byte));
}

namespace {
// The next 0xFF of the run at or after `from`, or `count`.
std::size_t next_iac(const std::uint8_t* bytes, std::size_t from, std::size_t count) {
    // `from` must not exceed `count`, or the unsigned length would wrap to a huge value.
    const void* found = std::memchr(bytes + from, telnet::IAC, count - from);
    return found ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes)
                 : count;
}
}  // namespace

void TelnetCodec::encode_run(const std::uint8_t* bytes, std::size_t count, std::string& out) {
    for (std::size_t at = 0; at < count;) {
        const std::size_t iac = next_iac(bytes, at, count);
        // The stretch before each 0xFF is copied whole, then the pair follows: 41 FF 42 becomes 41
        // FF FF 42.
        out.append(reinterpret_cast<const char*>(bytes + at), iac - at);
        if (iac == count) break;
        out.append(2, static_cast<char>(telnet::IAC));
        at = iac + 1;
    }
}

std::size_t TelnetCodec::run_fitting(const std::uint8_t* bytes, std::size_t count,
                                     std::size_t room) {
    // For 41 FF 42, room 2 gives 1, because one byte of room is left and the pair needs two; room
    // 3 gives 2 and room 4 gives all 3.
    std::size_t at = 0;
    while (at < count) {
        const std::size_t iac = next_iac(bytes, at, count);
        if (iac - at >= room) return at + room;
        room -= iac - at;
        at = iac;
        if (at == count || room < 2) break;
        room -= 2;
        ++at;
    }
    return at;
}
