// What each prompt makes of the keys callers of today type: the caller's bytes go through the
// line's key normalisation, as on every real line, and then to the door's prompts: a bet (line
// input), a key prompt, and the Higher/Lower prompt.

#include <gtest/gtest.h>

#include "game_fixture.h"
#include "platform/caller_input.h"

namespace {

using namespace std::literals;

class CallerKeys : public GameTest {
  protected:
    // The caller types these reads, one after the other (a sequence split between two reads
    // when there are two); a final lone escape is given up as the line does after its wait.
    void caller_types(std::initializer_list<std::string_view> reads) {
        CallerInput line;
        std::string keys;
        for (std::string_view read : reads)
            line.decode(reinterpret_cast<const std::uint8_t*>(read.data()), read.size(), keys);
        line.give_up(keys);
        type(keys);
    }
};

TEST_F(CallerKeys, AtTheBetPrompt) {
    const struct {
        std::string_view name;
        std::initializer_list<std::string_view> typed;
        std::vector<std::string> lines;  // what consecutive line prompts read
    } cases[] = {
        {"DEL edits like backspace",
         {"25\x7f"
          "0\r"},
         {"20"}},
        {"backspace",
         {"25\x08"
          "0\r"},
         {"20"}},
        {"CR LF is one Enter", {"25\r\n30\r\n"}, {"25", "30"}},
        {"CR NUL is one Enter",
         {"25\r\0"
          "30\r\0"sv},
         {"25", "30"}},
        {"LF alone is Enter", {"25\n"}, {"25"}},
        {"an arrow key is no part of a bet",
         {"2\x1b[D\x1b[A"
          "5\r"},
         {"25"}},
        {"a control letter typed is still a dot",
         {"2\x13"
          "5\r"},
         {"2.5"}},
        {"a function key leaves nothing",
         {"2\x1bOP\x1b[15~"
          "5\r"},
         {"25"}},
        {"split across reads", {"2\x1b[1", "5~5\r"}, {"25"}},
    };
    for (const auto& c : cases) {
        fake_port.incoming.clear();
        caller_types(c.typed);
        for (const std::string& expected : c.lines)
            EXPECT_EQ(door_read_line(), expected) << c.name;
        EXPECT_TRUE(fake_port.incoming.empty())
            << c.name << ": left " << testing::PrintToString(fake_port.incoming);
    }
}

TEST_F(CallerKeys, AtTheHigherLowerPrompt) {
    const struct {
        std::string_view name;
        std::initializer_list<std::string_view> typed;
        std::string keys;  // what consecutive Higher/Lower prompts read
    } cases[] = {
        {"cursor up and down", {"\x1b[A\x1b[B"}, "HL"},
        {"in the application mode", {"\x1bOA\x1bOB"}, "HL"},
        {"with a modifier", {"\x1b[1;2A"}, "H"},
        {"split across reads", {"\x1b[", "B"}, "L"},
        {"letters as ever", {"hl"}, "HL"},
        {"a function key is nothing", {"\x1bOPh"}, "H"},
        {"left and right are no guess", {"\x1b[C\x1b[D"}, "\x04\x13"},
        {"a lone escape, then a letter", {"\x1b", "l"}, "\x1bL"},
    };
    for (const auto& c : cases) {
        fake_port.incoming.clear();
        caller_types(c.typed);
        std::string read;
        for (std::size_t i = 0; i < c.keys.size(); ++i)
            read += read_higher_lower_key();
        EXPECT_EQ(read, c.keys) << c.name;
    }
}

TEST_F(CallerKeys, AKeyPromptAndTheNextLinePromptNeverSeeTheRestOfAnEnter) {
    caller_types({"\r\n", "25\r\0"sv});
    EXPECT_EQ(door_read_key(), '\r');
    EXPECT_EQ(door_read_line(), "25");
    EXPECT_TRUE(fake_port.incoming.empty());
}

}  // namespace
