/*
 * Checks how numbers and texts are taken from the game's text files. convert_number() is strict
 * and judges a whole string, while GameFileReader skips leading blanks and empty lines, cuts out
 * one word and drops the rest of its line. Reading past the end is no error and gives 0 or an
 * empty text; a malformed number also gives 0, but sets the error that the caller has to ask for.
 */
#include <gtest/gtest.h>

#include "game/game_file_reader.h"

namespace {

struct NumberCase {
    const char* text;
    bool valid;
    std::int32_t value;
};

// The limits are tried from both sides: 2147483647 and $7FFFFFFF pass, while 2147483648 and
// $80000000, one more, fail. Blanks on either side are refused too, so a caller must strip them
// first.
TEST(ConvertNumber, AcceptsSignedDecimalAndDollarHexWithinThirtyTwoBits) {
    const NumberCase cases[] = {
        {"0", true, 0},
        {"500", true, 500},
        {"+5", true, 5},
        {"-5", true, -5},
        {"$1F", true, 31},
        {"$1f", true, 31},
        {"-$10", true, -16},
        {"$7FFFFFFF", true, 2147483647},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"00000000000000000000000000000042", true, 42},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"$80000000", false, 0},
        {"99999999999999999999", false, 0},
        {"12abc", false, 0},
        {"1.5", false, 0},
        {"1,000", false, 0},
        {"", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {"$G", false, 0},
        {"A", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"--5", false, 0},
    };
    for (const NumberCase& c : cases) {
        // Starts at -1 so that a failed conversion is seen to store 0 rather than leave the
        // variable alone.
        std::int32_t value = -1;
        EXPECT_EQ(convert_number(c.text, value), c.valid) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
}

TEST(LowSixteenBits, KeepsOnlyTheLowHalf) {
    // 70000 - 65536 = 4464. With the sign, 32768 becomes -32768, as its top bit is set.
    EXPECT_EQ(low_16_signed(70000), 4464);
    EXPECT_EQ(low_16_signed(32768), -32768);
    EXPECT_EQ(low_16_signed(-1), -1);
    EXPECT_EQ(low_16_unsigned(-1), 65535);
    EXPECT_EQ(low_16_unsigned(65537), 1);
}

struct ReadCase {
    const char* name;
    std::string contents;
    // The results of reading one number after another; entries beyond the contents are 0.
    std::vector<std::int32_t> numbers;
    int error;
};

TEST(GameFileReader, ReadsNumbersAsTheRuntimeDoes) {
    // The mark \x1a ends the contents wherever it stands, so the 7 after it is never read. In the
    // case of 32 zeros the 7 is the 33rd character and is dropped, which leaves 0 and no error.
    const ReadCase cases[] = {
        {"plain lines", "500\r\n10\r\n", {500, 10}, 0},
        {"blanks before", "   500\r\n\t10\r\n", {500, 10}, 0},
        {"text after a blank", "500 dollars\r\n10 games a day\r\n", {500, 10}, 0},
        {"empty lines skipped", "\r\n\r\n42\r\n\r\n7\r\n", {42, 7}, 0},
        {"LF line ends", "1\n2\n3\n", {1, 2, 3}, 0},
        {"CR line ends", "1\r2\r3\r", {1, 2, 3}, 0},
        {"control characters skipped",
         "\x01\x1f"
         "5\r\n",
         {5},
         0},
        {"missing numbers read 0", "9\r\n", {9, 0, 0}, 0},
        {"empty file", "", {0, 0}, 0},
        {"end-of-file mark",
         "5\r\n\x1a"
         "7\r\n",
         {5, 0},
         0},
        {"only 32 characters count", std::string(32, '0') + "7\r\n", {0}, 0},
        {"hex", "$FF\r\n", {255}, 0},
        {"malformed", "12abc\r\n", {0}, 106},
        {"malformed after text", "5\r\nfive\r\n", {5, 0}, 106},
        {"beyond 32 bits", "4294967296\r\n", {0}, 106},
        {"a sign alone", "-\r\n", {0}, 106},
    };
    for (const ReadCase& c : cases) {
        GameFileReader reader(c.contents);
        for (std::size_t i = 0; i < c.numbers.size(); ++i)
            EXPECT_EQ(reader.read_number(), c.numbers[i]) << c.name << ", number " << i + 1;
        // Asked once, after the last number, so the case passes only if the error is still set by
        // then.
        EXPECT_EQ(reader.error(), c.error) << c.name;
    }
}

TEST(GameFileReader, TextsAreCutToTheirFieldAndSkipTheRestOfTheLine) {
    // The lines are 40 characters, a number, a single blank, nothing, and a last line without a
    // line end.
    const std::string contents = std::string(40, 'x') + "\r\n12\r\n \r\n\r\nlast";
    GameFileReader reader(contents);
    // The ten characters beyond the field are dropped with their line; otherwise the next read
    // would meet them in place of 12.
    EXPECT_EQ(reader.read_text(30), std::string(30, 'x'));
    EXPECT_EQ(reader.read_number(), 12);
    // A line of one blank stays one blank and differs from an empty line, which the next read
    // returns as "".
    EXPECT_EQ(reader.read_text(30), " ");
    EXPECT_EQ(reader.read_text(30), "");
    EXPECT_EQ(reader.read_text(30), "last");
    // Nothing is left here, and a text past the end is empty without an error.
    EXPECT_EQ(reader.read_text(30), "");
    EXPECT_EQ(reader.error(), 0);
}

TEST(GameFileReader, ANumberSkipsTheRestOfItsLineSoTheNextTextStartsAfterIt) {
    GameFileReader reader("  7 and more\r\nJohn Smith\r\n");
    EXPECT_EQ(reader.read_number(), 7);
    EXPECT_EQ(reader.read_text(30), "John Smith");
}

}  // namespace
