#pragma once
// Telnet on a socket line: the door offers to echo and to suppress go-ahead, accepts binary in
// both directions, refuses every other option, and hands the program only the caller's data.
// Commands and subnegotiations are stripped; CR NUL and CR LF arrive as CR; IAC IAC is one 0xFF.
// Out, a 0xFF data byte is doubled.

#include <cstddef>
#include <cstdint>
#include <string>

namespace telnet {
constexpr std::uint8_t SE = 240;  // end of subnegotiation
constexpr std::uint8_t NOP = 241;
constexpr std::uint8_t SB = 250;  // start of subnegotiation
constexpr std::uint8_t WILL = 251;
constexpr std::uint8_t WONT = 252;
constexpr std::uint8_t DO = 253;
constexpr std::uint8_t DONT = 254;
constexpr std::uint8_t IAC = 255;  // interpret as command

constexpr std::uint8_t OPT_BINARY = 0;  // RFC 856
constexpr std::uint8_t OPT_ECHO = 1;    // RFC 857
constexpr std::uint8_t OPT_SGA = 3;     // RFC 858
constexpr std::uint8_t OPT_TTYPE = 24;  // RFC 1091, terminal type
constexpr std::uint8_t TTYPE_IS = 0;
constexpr std::uint8_t TTYPE_SEND = 1;
// The longest terminal name kept (RFC 1010 names are at most 40 characters).
constexpr std::size_t MAX_TERMINAL_TYPE = 40;

// A subnegotiation longer than this is line noise: the decoder gives up on it so that a stray
// IAC SB cannot swallow the caller's typing for the rest of the call.
constexpr std::size_t MAX_SUBNEGOTIATION = 512;

// Every reply the codec gives is one option command of this length: IAC, verb, option.
constexpr std::size_t REPLY_LENGTH = 3;
}  // namespace telnet

class TelnetCodec {
  public:
    // What the door says first on a new connection.
    std::string opening_offer();
    // The caller's raw bytes: data appended to `data`, answers to send appended to `replies`
    // (whole replies of REPLY_LENGTH bytes each).
    void decode(const std::uint8_t* bytes, std::size_t count, std::string& data,
                std::string& replies);
    // One data byte for the caller.
    static void encode(std::uint8_t byte, std::string& out);
    // A run of data bytes for the caller, appended to `out`.
    static void encode_run(const std::uint8_t* bytes, std::size_t count, std::string& out);
    // How many of the run's data bytes fit in `room` bytes once encoded (a doubled 0xFF is
    // never cut in two).
    static std::size_t run_fitting(const std::uint8_t* bytes, std::size_t count, std::size_t room);

    bool we_echo() const { return local_[telnet::OPT_ECHO]; }
    bool binary_in() const { return remote_binary_; }

    // Asks the client for its terminal's name (IAC DO TERMINAL-TYPE). Once the client agrees,
    // take_terminal_type_request gives the subnegotiation that asks for the name, and its
    // answer comes in through decode.
    std::string request_terminal_type();
    std::string take_terminal_type_request();
    enum class TerminalTypeState : std::uint8_t { not_asked, asked, accepted, refused, answered };
    TerminalTypeState terminal_type_state() const { return ttype_state_; }
    // The name the client gave, as it gave it (answered only).
    const std::string& terminal_type() const { return terminal_type_; }

  private:
    enum class State : std::uint8_t { data, after_cr, command, option, subneg, subneg_command };
    void on_option(std::uint8_t verb, std::uint8_t option, std::string& replies);
    void on_subnegotiation();
    static bool supported_locally(std::uint8_t option);

    State state_ = State::data;
    std::uint8_t verb_ = 0;
    std::size_t subneg_length_ = 0;
    std::string subneg_;  // the start of the subnegotiation's bytes, for the terminal type
    TerminalTypeState ttype_state_ = TerminalTypeState::not_asked;
    bool type_request_due_ = false;
    std::string terminal_type_;
    bool local_[4] = {false, false, false, false};  // options we have on: binary, echo, sga
    bool remote_binary_ = false;
};
