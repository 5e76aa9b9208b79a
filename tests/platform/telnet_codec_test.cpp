// The telnet codec as a table of byte streams: what reaches the program and what the door
// answers, with every stream also fed split at each boundary.

#include <gtest/gtest.h>

#include "platform/lines/telnet.h"

namespace {

// These are std::string objects so that the sequences below can be joined with +.
const std::string IAC = "\xff";
const std::string WILL = "\xfb", WONT = "\xfc", DO = "\xfd", DONT = "\xfe", SB = "\xfa",
                  SE = "\xf0";
// BINARY is option 0 and needs the count constructor: a "\0" literal would be read as an empty
// string.
const std::string ECHO_OPT = std::string(1, '\x01'), SGA = "\x03", BINARY = std::string(1, '\0'),
                  NAWS = "\x1f", TTYPE = "\x18";

// The bytes fed in, the data that must reach the program and the exact replies that must go back
// to the client.
struct Case {
    const char* name;
    std::string in;
    std::string data;
    std::string replies;
};

// The expectations assume that the door has already offered ECHO and SGA. DO for either is then an
// acknowledgement and gets no reply, while a fresh WILL or DO for an option not supported in that
// direction is refused with DONT or WONT. A repeated DONT ECHO is answered once, because the
// second changes nothing, and that keeps two ends from answering each other for ever. In the
// malformed case the WILL ends the subnegotiation and is then handled as a normal command.
std::vector<Case> cases() {
    return {
        {"plain text", "Hi there", "Hi there", ""},
        {"8-bit and NUL bytes", std::string("\x80\xb3\0x", 4), std::string("\x80\xb3\0x", 4), ""},
        {"escaped 0xFF", "a" + IAC + IAC + "b",
         "a\xff"
         "b",
         ""},
        {"CR NUL is CR", std::string("x\r\0y", 4), "x\ry", ""},
        {"CR LF is CR", "x\r\ny", "x\ry", ""},
        {"CR CR", "\r\r\n", "\r\r", ""},
        {"LF alone stays", "\n", "\n", ""},
        {"acknowledged offers", IAC + DO + ECHO_OPT + IAC + DO + SGA, "", ""},
        {"binary accepted both ways", IAC + DO + BINARY + IAC + WILL + BINARY, "",
         IAC + WILL + BINARY + IAC + DO + BINARY},
        {"other requests refused", IAC + WILL + NAWS + IAC + DO + TTYPE + IAC + WILL + SGA, "",
         IAC + DONT + NAWS + IAC + WONT + TTYPE + IAC + DONT + SGA},
        {"DONT ECHO turns it off once", IAC + DONT + ECHO_OPT + IAC + DONT + ECHO_OPT, "",
         IAC + WONT + ECHO_OPT},
        {"WONT for an option never on", IAC + WONT + NAWS, "", ""},
        {"subnegotiation stripped", "a" + IAC + SB + NAWS + "\x00\x50\x00\x19" + IAC + SE + "b",
         "ab", ""},
        {"IAC IAC inside subnegotiation", "a" + IAC + SB + TTYPE + IAC + IAC + IAC + SE + "b", "ab",
         ""},
        {"commands stripped", "a" + IAC + "\xf1" + IAC + "\xf9" + IAC + "\xf6" + "b", "ab", ""},
        {"malformed end of subnegotiation", IAC + SB + NAWS + IAC + WILL + NAWS + "z", "z",
         IAC + DONT + NAWS},
    };
}

TEST(TelnetCodec, DecodesWholeAndSplitAtEveryBoundary) {
    for (const Case& c : cases()) {
        // Splits at 0 and at the full size feed the stream whole, next to an empty call. The
        // others need state kept between calls: with "x\r" in one call and "\ny" in the next, the
        // line feed must still be dropped.
        for (std::size_t split = 0; split <= c.in.size(); ++split) {
            TelnetCodec codec;
            // Each split needs a new codec that has made its offer, since option states left by an
            // earlier stream would change the replies.
            codec.opening_offer();
            std::string data, replies;
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.in.data());
            codec.decode(bytes, split, data, replies);
            codec.decode(bytes + split, c.in.size() - split, data, replies);
            EXPECT_EQ(data, c.data) << c.name << " split at " << split;
            EXPECT_EQ(replies, c.replies) << c.name << " split at " << split;
        }
    }
}

TEST(TelnetCodec, OfferAndEncoding) {
    TelnetCodec codec;
    EXPECT_EQ(codec.opening_offer(), IAC + WILL + ECHO_OPT + IAC + WILL + SGA);
    EXPECT_TRUE(codec.we_echo());
    std::string out;
    TelnetCodec::encode('A', out);
    TelnetCodec::encode(0xFF, out);
    // Only 0xFF is doubled; a zero byte goes out as it is, so the expected string needs its
    // explicit length of 4.
    TelnetCodec::encode(0, out);
    EXPECT_EQ(out, std::string("A\xff\xff\0", 4));
}

TEST(TelnetCodec, RunsDoubleEveryIacAndNeverFitHalfAPair) {
    // The literal is broken before "c" because a hex escape would otherwise take that letter as
    // another digit.
    const std::string run(
        "ab\xff\xff"
        "c\xff",
        6);
    std::string out;
    TelnetCodec::encode_run(reinterpret_cast<const std::uint8_t*>(run.data()), run.size(), out);
    EXPECT_EQ(out, std::string("ab\xff\xff\xff\xff"
                               "c\xff\xff",
                               9));
    // Room in encoded bytes -> data bytes that fit.
    const std::pair<std::size_t, std::size_t> fits[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 3}, {6, 4}, {7, 5}, {8, 5}, {9, 6}, {50, 6}};
    // The six bytes take 1, 1, 2, 2, 1 and 2 encoded bytes, 9 in all. Room 3 still gives 2,
    // because the first pair would need 4, and room beyond 9 gives the whole run of 6.
    for (const auto& [room, taken] : fits)
        EXPECT_EQ(TelnetCodec::run_fitting(reinterpret_cast<const std::uint8_t*>(run.data()),
                                           run.size(), room),
                  taken)
            << "room " << room;
}

TEST(TelnetCodec, RunawaySubnegotiationGivesTheLineBack) {
    TelnetCodec codec;
    // No IAC SE ever comes, so only the length limit can end this subnegotiation. Checking just
    // the last two bytes leaves open how many of the x bytes come through as data.
    std::string in = IAC + SB + NAWS + std::string(telnet::MAX_SUBNEGOTIATION + 10, 'x') + "yz";
    std::string data, replies;
    codec.decode(reinterpret_cast<const std::uint8_t*>(in.data()), in.size(), data, replies);
    EXPECT_EQ(data.substr(data.size() - 2), "yz");
}

}  // namespace

namespace {

// Follows the exchange in its order: DO is sent, WILL moves the state to accepted, the request for
// the name is taken, and the name moves it to answered. Calling either request method a second
// time gives an empty string, so the client is not asked twice.
TEST(TelnetCodec, TerminalTypeIsAskedForOnceAndTheFirstNameKept) {
    using State = TelnetCodec::TerminalTypeState;
    TelnetCodec codec;
    EXPECT_EQ(codec.request_terminal_type(), IAC + DO + TTYPE);
    EXPECT_EQ(codec.request_terminal_type(), "");
    const auto feed = [&](const std::string& in) {
        std::string data, replies;
        codec.decode(reinterpret_cast<const std::uint8_t*>(in.data()), in.size(), data, replies);
        EXPECT_EQ(replies, "") << in;  // the name's request is no option reply
        return data;
    };
    feed(IAC + WILL + TTYPE);
    EXPECT_EQ(codec.terminal_type_state(), State::accepted);
    EXPECT_EQ(codec.take_terminal_type_request(), IAC + SB + TTYPE + "\x01" + IAC + SE);
    EXPECT_EQ(codec.take_terminal_type_request(), "");
    // The zero byte after the option marks a name being given, where the 1 in the request above
    // asks for it. The "k" behind the subnegotiation is ordinary typing and must come through.
    EXPECT_EQ(feed(IAC + SB + TTYPE + std::string(1, '\0') + "XTERM" + IAC + SE + "k"), "k");
    EXPECT_EQ(codec.terminal_type_state(), State::answered);
    EXPECT_EQ(codec.terminal_type(), "XTERM");
    // A second name is swallowed without replacing the first.
    feed(IAC + SB + TTYPE + std::string(1, '\0') + "VT100" + IAC + SE);
    EXPECT_EQ(codec.terminal_type(), "XTERM");

    // A separate codec is needed, because the first one has already reached its answered state.
    TelnetCodec refusing;
    refusing.request_terminal_type();
    std::string data, replies;
    const std::string wont = IAC + WONT + TTYPE;
    refusing.decode(reinterpret_cast<const std::uint8_t*>(wont.data()), wont.size(), data, replies);
    EXPECT_EQ(refusing.terminal_type_state(), State::refused);
}

}  // namespace
