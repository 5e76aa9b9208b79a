// The caller's keys as today's terminals send them, made into the keys the door's rules know.

#include "platform/caller_input.h"

#include <gtest/gtest.h>

namespace {

using namespace std::literals;

std::string normalised(std::string_view bytes) {
    CallerInput input;
    std::string out;
    input.decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out);
    input.give_up(out);
    return out;
}

TEST(CallerInput, TodaysKeysBecomeTheDoorsKeys) {
    const struct {
        std::string_view in;
        std::string_view out;
    } cases[] = {
        {"25\x7f"
         "0\r",
         "25\x08"
         "0\r"},  // DEL edits like backspace
        {"25\x08"
         "0\r",
         "25\x08"
         "0\r"},                     // backspace as it was
        {"y\r\n25\r\n", "y\r25\r"},  // CR LF: one Enter
        {"y\r\x00"
         "25\r\x00"sv,
         "y\r25\r"},       // CR NUL: one Enter
        {"25\n", "25\r"},  // a LF alone is Enter
        {"\r\r", "\r\r"},  // two Enters stay two
        {"\x1b[A\x1b[B\x1b[C\x1b[D", "\x1b[A\x1b[B\x1b[C\x1b[D"},
        {"\x1bOA\x1bOB", "\x1b[A\x1b[B"},           // application cursor keys
        {"\x1b[1;5A", "\x1b[A"},                    // with a modifier
        {"\x1bOP\x1b[15~\x1b[H\x1b[F\x1b[2~", ""},  // F1, F5, Home, End, Insert: nothing
        {"\x1b[[A", ""},                            // a console's F1
        {"\x1b[24;80R", ""},                        // a late cursor-position report
        {"\x1bx", "\x1bx"},                         // ESC and a letter, as the door's rule wants
        {"\x1b\x1b[A", "\x1b\x1b[A"},
        {"\x1b", "\x1b"},  // a lone ESC, once nothing more comes
        {"\x1bO", "\x1bO"},
        {"\x1b[12", ""},                   // a sequence that never ended
        {"\x1b[1\xe9", "\xe9"},            // broken off by typing
        {"\x00"sv, ""},                    // a lone NUL (a host took the CR before it): nothing
        {"\n\x00"sv, "\r"},                // after a LF, as a cooked terminal turned a CR into
        {"\x00H\x00K"sv, "\x00H\x00K"sv},  // extended keys: NUL and the scan code
        {"\x00\x1b\x00\r"sv, "\x00\x1b\x00\r"sv},  // any byte after a NUL is its scan code
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalised(c.in), c.out) << testing::PrintToString(c.in);
    }
}

TEST(CallerInput, SplitAtAnyByteComesOutTheSame) {
    const std::string typed{
        "1\x7f"
        "2\r\n\x1b[A\x1bOB\x1b[15~x\r\x00y\x1b[1;2D\x00M\n\x00"sv};
    const std::string whole = normalised(typed);
    for (std::size_t cut = 0; cut <= typed.size(); ++cut) {
        CallerInput input;
        std::string out;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(typed.data());
        input.decode(bytes, cut, out);
        input.decode(bytes + cut, typed.size() - cut, out);
        input.give_up(out);
        EXPECT_EQ(out, whole) << "cut at " << cut;
    }
}

TEST(CallerInput, HoldsOnlyTheStartOfASequence) {
    CallerInput input;
    std::string out;
    const std::uint8_t escape[] = {0x1b, '['};
    input.decode(escape, 1, out);
    EXPECT_TRUE(input.holding());
    input.decode(escape + 1, 1, out);
    EXPECT_TRUE(input.holding());
    const std::uint8_t cr[] = {'B', '\r'};
    input.decode(cr, 2, out);
    EXPECT_FALSE(input.holding());  // after a CR only a LF or NUL is dropped, nothing held
    EXPECT_EQ(out, "\x1b[B\r");
    const std::uint8_t nul[] = {'x', 0};
    input.decode(nul, 2, out);
    EXPECT_TRUE(input.holding());  // a NUL waits for its scan code, as an escape for its rest
}

}  // namespace
