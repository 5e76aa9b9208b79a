/*
 * Plays the bonus round with a fixed order of cards and keys, and compares the session fields and
 * the exact bytes sent to the caller. A test injects the cards and types the keys first, then runs
 * bonus_round(), which works through both, and take_sent() hands over the output. The panel test
 * plays nothing: it sets the session fields itself and draws once. Colour and cursor codes are
 * part of the compared text, so a change in their order fails a test even where the screen would
 * look the same.
 */
#include <gtest/gtest.h>

#include "game/bonus_round.h"
#include "game/cards.h"
#include "platform/clock.h"
#include "tests/game/game_fixture.h"

namespace {

class BonusRoundTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        start_player();
    }
    // Fills bonus_values from index 1, because the values are numbered 1 to 6 like the guesses;
    // index 0 is left alone. Each amount must fit 16 bits, as the cast would change a larger one.
    void values(std::initializer_list<int> amounts) {
        std::size_t i = 1;
        for (int amount : amounts)
            session.bonus_values[i++] = static_cast<std::int16_t>(amount);
    }
};

// The amount must come already formatted, with its thousands commas, since it is inserted as it
// stands between the two colour changes.
std::string payout(const std::string& amount) {
    return cleared_line() + at(1, 18) + fore(11) + back(1) + "You have accummulated $" + fore(15) +
           amount + fore(11) + " extra! Congratulations!" + back(0);
}

// The first card is the one the round starts from, so n guesses need n + 1 cards: six right
// guesses take seven.
struct BonusCase {
    const char* name;
    std::vector<int> values;
    std::vector<int> cards;
    const char* keys;
    // The sum of the values won, which may be negative; it is not the amount paid.
    std::int32_t total;
    int guesses;
};

TEST_F(BonusRoundTest, RightGuessesWinTheirOwnValues) {
    // In the second case 9 to 5 on L wins 100, 5 to 5 is a tie and wins nothing, 5 to 6 on H wins
    // the third value, 300, and 6 to 2 ends the round: 400 after four guesses. A tie thus uses up
    // its value without ending the round.
    const BonusCase cases[] = {
        {"six right", {100, 200, 300, 400, 500, 600}, {2, 3, 4, 5, 6, 7, 8}, "HHHHHH", 2100, 6},
        {"right, tie, right, wrong",
         {100, 200, 300, 400, 500, 600},
         {9, 5, 5, 6, 2},
         "LHHH",
         400,
         4},
        {"right, right, wrong", {100, 200, 300, 400, 500, 600}, {7, 8, 9, 3}, "HHH", 300, 3},
        {"a wrong first guess", {100, 200, 300, 400, 500, 600}, {7, 3}, "H", 0, 1},
        {"other keys ignored", {100, 200, 300, 400, 500, 600}, {7, 3}, "QxB\rH", 0, 1},
        {"a tie after Lower wins nothing", {100, 200, 300, 400, 500, 600}, {7, 7, 9}, "LL", 0, 2},
        {"negative values are not paid",
         {-100, -200, 300, 400, 500, 600},
         {2, 3, 4, 2},
         "HHH",
         -300,
         3},
        {"the largest values are paid in full",
         {30000, 30000, 30000, 30000, 30000, 30000},
         {2, 3, 4, 5, 6, 7, 8},
         "HHHHHH",
         180000,
         6},
    };
    for (const BonusCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The bankroll is set again for each case, but bonus_total and bonus_guesses are not, so a
        // round that kept the previous case's figures would fail here.
        session.bankroll = 500;
        for (std::size_t i = 0; i < 6; ++i)
            session.bonus_values[i + 1] = static_cast<std::int16_t>(c.values[i]);
        inject_cards(c.cards);
        type(c.keys);
        // Drops whatever was sent before the round, so that the counts below cover this case
        // alone.
        take_sent();
        bonus_round();
        const std::string sent = take_sent();
        EXPECT_EQ(session.bonus_total, c.total);
        EXPECT_EQ(session.bonus_guesses, c.guesses);
        // A negative total is kept in bonus_total but takes nothing from the bankroll: with -300
        // the bankroll stays at 500.
        EXPECT_EQ(session.bankroll, 500 + std::max(c.total, 0));
        EXPECT_EQ(count_of(sent, "You have accummulated $"), c.total > 0 ? 1 : 0);
        if (c.total > 0) {
            EXPECT_NE(sent.find(payout(format_amount(c.total))), std::string::npos);
        }
        // Keys left over would be read by the next case as its first guesses.
        EXPECT_TRUE(fake_port.incoming.empty());
    }
}

TEST_F(BonusRoundTest, CardsRunAlongRowEightAndTheChangeShowsAtColumnThirteen) {
    // 7 is the starting card and 2 its replacement, so the six guesses run over 8 to 13.
    inject_cards({7, 2, 8, 9, 10, 11, 12, 13});
    type("CCHHHHHH");
    bonus_round();
    const std::string sent = take_sent();
    // The replacement 2 appears twice, at column 13 and over the 7 at column 22; the cards after
    // it follow six columns apart.
    const std::vector<DealtCard> expected = {{22, 8, "7"}, {13, 8, "2"}, {22, 8, "2"},
                                             {28, 8, "8"}, {34, 8, "9"}, {40, 8, "10"},
                                             {46, 8, "J"}, {52, 8, "Q"}, {58, 8, "K"}};
    EXPECT_EQ(dealt_cards(sent), expected);
    // The second change is refused and changes nothing.
    EXPECT_EQ(count_of(sent, cleared_line() + fore(11) + back(1) + at(1, 18) +
                                 "Sorry, you have already used your Card Change!" + back(0)),
              1);
    EXPECT_EQ(session.bonus_guesses, 6);
    // The test sets no values itself: 2100 is the sum of 100 to 600 that the set-up leaves in the
    // session.
    EXPECT_EQ(session.bonus_total, 2100);
}

TEST_F(BonusRoundTest, MessagesOfTheRound) {
    // 7 to 9 on H is right, the next two nines give one tie after H and one after L, and 3 after H
    // is wrong. The two tie texts differ by one blank after "Tie!", and both must be sent.
    inject_cards({7, 9, 9, 9, 3});
    type("HHLH");
    bonus_round();
    const std::string sent = take_sent();
    EXPECT_NE(sent.find(cleared_line() + at(1, 18) + fore(11) + back(1) +
                        "Congratulations! You have reached the Bonus Round!" + back(0)),
              std::string::npos);
    EXPECT_NE(sent.find(cleared_line() + back(1) + fore(11) + at(1, 18) +
                        "[ ]igher, [ ]ower, or [" + fore(15) + at(2, 18) + "H" + at(12, 18) + "L" +
                        at(24, 18) + "C" + fore(11) + "]hange Card: "),
              std::string::npos);
    EXPECT_NE(sent.find(cleared_line() + at(1, 18) + fore(14) + back(1) + "Correct!!" + back(0)),
              std::string::npos);
    EXPECT_NE(sent.find(cleared_line() + at(1, 18) + fore(11) + back(1) +
                        "It's a Tie!  You don't get the Bonus Amount!" + back(0) + cleared_line()),
              std::string::npos);
    EXPECT_NE(sent.find(cleared_line() + at(1, 18) + fore(11) + back(1) +
                        "It's a Tie! You don't get the Bonus Amount!" + back(0) + cleared_line()),
              std::string::npos);
    EXPECT_NE(sent.find(cleared_line() + at(1, 18) + fore(15) + back(1) +
                        "Wrong!  It was Lower!  Bonus Round is over!" + back(0)),
              std::string::npos);
    EXPECT_EQ(session.bonus_total, 100);
}

TEST_F(BonusRoundTest, AWrongLowerGuessEndsTheRound) {
    inject_cards({7, 9});
    type("L");
    const std::int64_t start = clock_now_ms();
    bonus_round();
    // Entering 2500 ms, the wrong guess 1500 ms, the end without pay-out 1000 ms; the key reader
    // may add its short wait for an escape sequence.
    EXPECT_GE(clock_now_ms() - start, 2500 + 1500 + 1000);
    // The upper bound leaves 500 ms for the key reader's wait, so an extra pause of half a second
    // or more would be noticed.
    EXPECT_LT(clock_now_ms() - start, 2500 + 1500 + 1000 + 500);
    EXPECT_NE(take_sent().find("Wrong!  It was Higher!  Bonus Round over!"), std::string::npos);
    EXPECT_TRUE(session.bonus_over);
}

TEST_F(BonusRoundTest, ThePanelShowsTotalBankrollAndValues) {
    session.bonus_total = 300;
    session.bankroll = 1234567;
    // The negative value shows that the sign comes after the dollar mark: "$-600".
    values({100, 200, 300, 400, 500, -600});
    draw_bonus_panel();
    std::string expected = fore(15) + at(42, 14) + "      " + at(42, 14) + "300" + at(42, 15) +
                           "       " + at(42, 15) + "1,234,567";
    const char* shown[] = {"100", "200", "300", "400", "500", "-600"};
    // Value i stands on row 7 + i, so the six fill rows 8 to 13.
    for (int i = 1; i <= 6; ++i)
        expected += at(73, 7 + i) + fore(10) + "$" + fore(15) + shown[i - 1];
    EXPECT_EQ(take_sent(), expected);
}

}  // namespace
