/*
 * Plays the card-guessing game with scripted keys and a scripted deck, then checks the money, the
 * counters, the painted cards and the saved files. The tests queue keys with type and cards with
 * inject_cards, let the game change the shared session, and read its output with take_sent, which
 * also empties it. Bets and single guesses are tested first by calling place_bet, guess_higher and
 * guess_lower on session fields set by hand. Later tests run play_round or play_game, where keys
 * and cards must be queued in the exact order the game uses them. Runs that end the session go
 * through run_to_end.
 */
#include <gtest/gtest.h>

#include "game/betting_round.h"
#include "game/cards.h"
#include "platform/clock.h"
#include "tests/game/game_fixture.h"

namespace {

class BettingRoundTest : public GameTest {
  protected:
    // The base set-up runs before the player is started. Tests that set no bankroll of their own
    // rely on the 500 and the name John Smith that this leaves in the session.
    void SetUp() override {
        GameTest::SetUp();
        start_player();
    }
};

// The blanks in the brackets are columns 25 and 32, and the text ends just before column 43. The
// game fills those places with A, H and C in another colour, so this unbroken text appears once
// per prompt and can be counted.
const std::string BET_PROMPT = "Place your bet amount, [ ]ll, [ ]alf, or [";

// A message as the game writes it on the cleared message line.
std::string message(int colour, const std::string& text) {
    // The background goes back to 0 after the text, so a match also proves that the message does
    // not leave its blue behind.
    return cleared_line() + at(1, 18) + fore(colour) + back(1) + text + back(0);
}

// Zero stands both for a typed 0 and for a line that is no number. Leading blanks, a sign and a $
// for hexadecimal are accepted ($1F is 31), but a trailing blank, a leading tab or a value past
// 2147483647 spoils the whole line.
TEST(BetAmount, TakesAWholeNumberOrGivesZero) {
    const std::pair<const char*, std::int32_t> cases[] = {
        {"100", 100},      {"  42", 42},
        {"+7", 7},         {"-5", -5},
        {"$1F", 31},       {"0", 0},
        {"12abc", 0},      {"", 0},
        {"   ", 0},        {"42 ", 0},
        {"A", 0},          {"AA", 0},
        {"1,000", 0},      {"2147483647", 2147483647},
        {"2147483648", 0}, {"\t5", 0},
    };
    for (const auto& [line, amount] : cases)
        EXPECT_EQ(bet_amount(line), amount) << '"' << line << '"';
}

// One line of input to place_bet and the state it should leave. The prompts field counts how often
// the question is shown, so 2 means the first answer was refused.
struct BetCase {
    const char* name;
    std::int32_t bankroll, standing_bet;
    const char* typed;
    int prompts;
    std::int32_t bet;
    bool placed;
};

// A standing bet is halved on entry, so 100 becomes 50 and stays so after a card change, while a
// typed 80 replaces it. Half of an odd bankroll rounds down: 501 gives 250, and 1 gives a bet of
// 0, which is accepted here although a typed 0 is asked again.
TEST_F(BettingRoundTest, BetInputs) {
    const BetCase cases[] = {
        {"zero asked again", 500, 0, "0\r100\r", 2, 100, true},
        {"negative asked again", 500, 0, "-5\r100\r", 2, 100, true},
        {"above the bankroll asked again", 500, 0, "501\r500\r", 2, 500, true},
        {"trailing letters asked again", 500, 0, "12abc\r7\r", 2, 7, true},
        {"empty line asked again", 500, 0, "\r7\r", 2, 7, true},
        {"trailing blank asked again", 500, 0, "42 \r1\r", 2, 1, true},
        {"leading blanks skipped", 500, 0, "  42\r", 1, 42, true},
        {"hexadecimal", 500, 0, "$1F\r", 1, 31, true},
        {"all in", 500, 0, "A\r", 1, 500, true},
        {"all in, lower case", 500, 0, "a\r", 1, 500, true},
        {"half", 501, 0, "h\r", 1, 250, true},
        {"half of one is a bet of nothing", 1, 0, "H\r", 1, 0, true},
        {"two letters are no letter", 500, 0, "AA\r5\r", 2, 5, true},
        {"card change keeps the halved bet", 500, 100, "C\r", 1, 50, false},
        {"card change, lower case", 500, 100, "c\r", 1, 50, false},
        {"a typed bet replaces the halved one", 500, 100, "80\r", 1, 80, true},
    };
    for (const BetCase& c : cases) {
        SCOPED_TRACE(c.name);
        session.bankroll = c.bankroll;
        session.bet = c.standing_bet;
        session.bet_placed = false;
        // Without this reset the second card change case would find the change already used by the
        // first.
        session.card_change_used = false;
        // Only the card change cases draw this card.
        inject_cards({9});
        type(c.typed);
        take_sent();
        place_bet();
        const std::string sent = take_sent();
        EXPECT_EQ(count_of(sent, BET_PROMPT), c.prompts);
        EXPECT_EQ(session.bet, c.bet);
        EXPECT_EQ(session.bet_placed, c.placed);
        // The penalty follows the final bet, rounded down: a bet of 7 gives 3, and the bet of 50
        // left by a card change gives 25.
        EXPECT_EQ(session.tie_penalty, c.bet / 2);
        // Nothing may be left over, or a refused answer was not read up to its end.
        EXPECT_TRUE(fake_port.incoming.empty());
    }
}

// The letters are sent after the text by moving the cursor back to columns 25, 32 and 43. The last
// one leaves the cursor in place for the rest of the prompt, so the order of these pieces matters.
TEST_F(BettingRoundTest, TheBetPromptSendsItsLettersInWhite) {
    type("5\r");
    place_bet();
    EXPECT_NE(take_sent().find(cleared_line() + at(1, 18) + fore(11) + back(1) + BET_PROMPT +
                               fore(15) + at(25, 18) + "A" + at(32, 18) + "H" + at(43, 18) + "C" +
                               fore(11) + "]hange Card: 5\r\n" + back(0)),
              std::string::npos);
}

// One guess from a known card to a known next card. The pause is the time that passes on the
// game's clock during the call.
struct GuessCase {
    bool higher;
    int previous, next;
    std::int32_t bet, bankroll_after;
    int correct, wrong;
    std::string shown;
    std::int64_t pause_ms;
};

// A right guess adds the bet and a wrong one takes it. A tie takes only half and counts as neither
// right nor wrong: a bet of 100 leaves 450, and a bet of 1 costs 0 because the half rounds down.
TEST_F(BettingRoundTest, GuessesSettleTheBet) {
    const GuessCase cases[] = {
        {true, 5, 9, 100, 600, 1, 0, message(14, "Correct!!"), 1500},
        {true, 9, 5, 100, 400, 0, 1, message(15, "Wrong!  It was Lower!"), 1000},
        {false, 9, 5, 100, 600, 1, 0, message(14, "Correct!!"), 1500},
        {false, 5, 9, 100, 400, 0, 1, message(15, "Wrong! It was Higher!"), 1000},
        {true, 13, 14, 100, 600, 1, 0, message(14, "Correct!!"), 1500},
        {false, 3, 2, 100, 600, 1, 0, message(14, "Correct!!"), 1500},
        {true, 5, 5, 100, 450, 0, 0,
         cleared_line() + at(1, 18) + fore(11) + back(1) + "It's a Tie! You lose $ " + fore(15) +
             "50" + back(0) + cleared_line(),
         2500},
        {false, 7, 7, 1, 500, 0, 0,
         cleared_line() + at(1, 18) + fore(11) + back(1) + "It's a Tie! You lose $ " + fore(15) +
             "0" + back(0) + cleared_line(),
         2500},
    };
    for (const GuessCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.higher ? "H " : "L ") << c.previous << "->" << c.next);
        session.bankroll = 500;
        session.bet = c.bet;
        // place_bet normally sets this. The guess is called without it here, so the penalty has to
        // be filled in by hand.
        session.tie_penalty = c.bet / 2;
        session.correct = session.wrong = session.guesses = 0;
        session.card_column = 20;
        session.card_row = 12;
        session.current_card = static_cast<std::int16_t>(c.previous);
        inject_cards({c.next});
        take_sent();
        const std::int64_t start = clock_now_ms();
        c.higher ? guess_higher() : guess_lower();
        EXPECT_EQ(clock_now_ms() - start, c.pause_ms);
        const std::string sent = take_sent();
        EXPECT_EQ(session.bankroll, c.bankroll_after);
        EXPECT_EQ(session.correct, c.correct);
        EXPECT_EQ(session.wrong, c.wrong);
        EXPECT_NE(sent.find(c.shown), std::string::npos);
        // The new card lands six columns right of the one set above, 20 to 26, in the same row.
        EXPECT_EQ(dealt_cards(sent).front(), (DealtCard{26, 12, card_face(c.next)}));
        // The guess uses the bet up, whatever its outcome.
        EXPECT_FALSE(session.bet_placed);
    }
}

// The first card and three guesses fill row 12, the next three guesses row 8 and the last two row
// 4. The bonus round then deals two cards of its own from column 22. Its wrong guess leaves the
// bankroll at 508 and the counters at eight.
TEST_F(BettingRoundTest, CardsGoRowByRowAndTheEighthGuessEndsTheGame) {
    // Eight right Higher guesses with bets of 1, then a wrong first bonus guess.
    inject_cards({2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 8});
    for (int i = 0; i < 8; ++i)
        type("1\rH");
    type("H");
    play_round();
    const std::vector<DealtCard> expected = {
        {20, 12, "2"}, {26, 12, "3"}, {32, 12, "4"}, {38, 12, "5"}, {20, 8, "6"}, {26, 8, "7"},
        {32, 8, "8"},  {20, 4, "9"},  {26, 4, "10"}, {22, 8, "9"},  {28, 8, "8"}};
    EXPECT_EQ(dealt_cards(take_sent()), expected);
    EXPECT_EQ(session.guesses, 8);
    EXPECT_EQ(session.correct, 8);
    EXPECT_EQ(session.bankroll, 508);
}

// The refused change takes no card from the deck: after the 7 the next card dealt is the 8 of
// guess 2. Six right guesses, the wrong seventh and the right eighth make 7 and 1, enough for the
// bonus round.
TEST_F(BettingRoundTest, EachRowBringsTheCardChangeBack) {
    inject_cards({5, 6, 7, 8, 9, 10, 11, 12, 13, 12, 2, 3, 9, 3});
    type("C\rH");  // change to 6; guess 1 -> 7
    type("C\rH");  // refused in the same row; guess 2 -> 8 on the standing bet
    type("1\rH");  // guess 3 -> 9
    type("1\rH");  // guess 4 -> 10, the second row
    type("C\rH");  // change to J; guess 5 -> Q
    type("1\rH");  // guess 6 -> K
    type("1\rH");  // guess 7 -> Q, the third row, wrong
    type("C\rH");  // change to 2; guess 8 -> 3
    type("H");     // the bonus round: 9 -> 3, wrong at once
    play_round();
    const std::string sent = take_sent();
    EXPECT_EQ(count_of(sent, "You have already used your Card Change for this row!"), 1);
    // Each change paints its card at column 10 of the row, then over the current card.
    const std::vector<DealtCard> expected = {
        {20, 12, "5"}, {10, 12, "6"}, {20, 12, "6"}, {26, 12, "7"}, {32, 12, "8"}, {38, 12, "9"},
        {20, 8, "10"}, {10, 8, "J"},  {20, 8, "J"},  {26, 8, "Q"},  {32, 8, "K"},  {20, 4, "Q"},
        {10, 4, "2"},  {20, 4, "2"},  {26, 4, "3"},  {22, 8, "9"},  {28, 8, "3"}};
    EXPECT_EQ(dealt_cards(sent), expected);
    EXPECT_EQ(session.correct, 7);
    EXPECT_EQ(session.wrong, 1);
}

// With no earlier bet there is nothing to halve, so the stake stays 0 and even a right guess pays
// nothing, though it is still counted.
TEST_F(BettingRoundTest, ACardChangeInTheFirstGameStakesNothing) {
    inject_cards({5, 9, 12});
    type("C\rH");
    // These four fields are the start of a round, set by hand because play_round is not called.
    // deal_card must come before place_bet, so that the 5 is on the table for the change to
    // replace with the 9.
    session.bet = 0;
    session.guesses = 0;
    session.card_column = 20;
    session.card_row = 12;
    deal_card();
    place_bet();
    EXPECT_EQ(session.bet, 0);
    EXPECT_FALSE(session.bet_placed);
    guess_higher();  // 9 -> 12, right, with the standing bet of nothing
    EXPECT_EQ(session.bankroll, 500);
    EXPECT_EQ(session.correct, 1);
}

struct BonusCase {
    const char* name;
    std::vector<int> cards;
    const char* keys;
    bool bonus;
};

// Equal counts are enough, and ties weigh on neither side, so eight ties pass with 0 against 0. In
// the second case 5, 6, 4, 5, 3, 4, 2, 3, 2 alternates right and wrong to 4 and 4; the remaining 3
// and 2 belong to the bonus round.
TEST_F(BettingRoundTest, TheBonusRoundNeedsAsManyRightGuessesAsWrongOnes) {
    // Each guess is Higher; a card above the last is right, one below is wrong, an equal a tie.
    const BonusCase cases[] = {
        {"five right, three wrong", {5, 6, 7, 8, 9, 10, 2, 3, 2, 3, 2}, "", true},
        {"four and four", {5, 6, 4, 5, 3, 4, 2, 3, 2, 3, 2}, "", true},
        {"eight ties", {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 2}, "", true},
        {"three right, four wrong, one tie", {8, 9, 7, 8, 6, 7, 5, 4, 4}, "", false},
    };
    // The right and wrong counts are not cleared here. The last case therefore also depends on
    // play_round starting them afresh, since the earlier cases would otherwise lift it over the
    // mark.
    for (const BonusCase& c : cases) {
        SCOPED_TRACE(c.name);
        session.bankroll = 500;
        session.bet = 0;
        inject_cards(c.cards);
        for (int i = 0; i < 8; ++i)
            type("1\rH");
        if (c.bonus) type("H");  // the bonus round's first guess; its next card is lower
        take_sent();
        play_round();
        const std::string sent = take_sent();
        EXPECT_EQ(count_of(sent, "Congratulations! You have reached the Bonus Round!"),
                  c.bonus ? 1 : 0);
        EXPECT_EQ(count_of(sent, message(15,
                                         "Sorry, you did not correctly guess enough to "
                                         "continue to the Bonus Round.")),
                  c.bonus ? 0 : 1);
        EXPECT_TRUE(fake_port.incoming.empty());
    }
}

// A refused game is not counted. A limit of 0 means no games at all, not unlimited play: with 0
// played it still refuses.
TEST_F(BettingRoundTest, TheDailyLimitStopsANewGame) {
    session.settings.plays_per_day = 3;
    session.plays_today = 3;
    play_game();
    EXPECT_EQ(take_sent(), cleared_line() + at(1, 18) + fore(11) + back(1) +
                               "Sorry you may only play " + fore(15) + "3" + fore(11) +
                               " games per day!" + back(0));
    EXPECT_EQ(session.plays_today, 3);
    session.settings.plays_per_day = 0;
    session.plays_today = 0;
    play_game();
    EXPECT_EQ(count_of(take_sent(), " games per day!"), 1);
    EXPECT_EQ(session.plays_today, 0);
}

// The count goes from 2 to 3 and reaches the user file even though the player quits before making
// a single guess.
TEST_F(BettingRoundTest, AGameCountsFromItsStart) {
    session.plays_today = 2;
    inject_cards({5});
    type("1\rQ  ");  // quit at the first guess prompt; two keys for the score screens
    EXPECT_EQ(run_to_end([] { play_game(); }), 0);
    EXPECT_EQ(session.plays_today, 3);
    EXPECT_NE(read_file("TAMBLE.USR").find("John Smith\r\n6\r\n7\r\n3\r\n"), std::string::npos);
    EXPECT_NE(take_sent().find("Returning To BBS. . ."), std::string::npos);
}

// The halved bet is 200, and its tie penalty of 100 is exactly what is left, so the bankroll ends
// at 0 and not below.
TEST_F(BettingRoundTest, ATieToExactlyNothingIsBankruptcy) {
    // 400 lost leaves 100; the card change then keeps half the old bet, and a tie costs 100.
    session.top_ten[1] = {"John Smith", 500};
    write_file("TOP10.DAT", format_top_ten(session.top_ten));
    inject_cards({9, 5, 7, 7});
    type("400\rH");
    type("C\rH");
    type("  ");
    EXPECT_EQ(run_to_end([] { play_round(); }), 0);
    const std::string sent = take_sent();
    EXPECT_NE(sent.find(cleared_line() + at(1, 18) + fore(15) + back(1) +
                        "You've gone bankrupt!!  Game Over!" + back(0)),
              std::string::npos);
    EXPECT_EQ(session.bankroll, 0);
    // The caller's top-ten entry follows the bankroll down to nothing.
    EXPECT_EQ(read_file("TOP10.DAT").substr(0, 15), "John Smith\r\n0\r\n");
}

TEST_F(BettingRoundTest, AllInAndWrongIsBankruptcy) {
    inject_cards({9, 5});
    type("A\rH  ");
    EXPECT_EQ(run_to_end([] { play_round(); }), 0);
    EXPECT_EQ(session.bankroll, 0);
    EXPECT_EQ(count_of(take_sent(), "You've gone bankrupt!!  Game Over!"), 1);
}

// The win lifts 999,000,000 by 1,500,000 to 1,000,500,000. That full sum goes to the winners'
// file, while the bankroll is put back to 500 before the top ten is written.
TEST_F(BettingRoundTest, TheHouseLimitIsCaughtAtTheNextBetPrompt) {
    session.bankroll = 999000000;
    inject_cards({5, 9});
    type("1500000\rH");
    type("  ");
    EXPECT_EQ(run_to_end([] { play_round(); }), 0);
    const std::string sent = take_sent();
    // The right guess itself does not end the session: one more bet prompt shows first.
    EXPECT_EQ(count_of(sent, BET_PROMPT), 1);
    EXPECT_NE(sent.find(fore(15) + back(1) +
                        "The house limit is $1,000,000,000.  Good Job!  Game Over!" + back(0)),
              std::string::npos);
    EXPECT_EQ(read_file("TAMBLE.WIN").substr(0, 34), "John Smith\r\n1000500000\r\n3-7-2026\r\n");
    // The top ten receives the starting cash.
    EXPECT_EQ(session.bankroll, 500);
    EXPECT_EQ(read_file("TOP10.DAT").substr(0, 17), "John Smith\r\n500\r\n");
}

TEST_F(BettingRoundTest, QuitAtTheGuessPromptEndsTheWholeSession) {
    inject_cards({5});
    type("1\rq  ");
    EXPECT_EQ(run_to_end([] { play_round(); }), 0);
    const std::string sent = take_sent();
    EXPECT_NE(sent.find("Tamble Limit Busters and Overall Scorers"), std::string::npos);
    EXPECT_NE(sent.find("Returning To BBS. . ."), std::string::npos);
}

// The four prompts are for 100, the refused x, 60 and the final 1. Only the 60 is won, giving 560:
// the replaced 100 was never taken from the bankroll, and quitting with a bet of 1 standing costs
// nothing.
TEST_F(BettingRoundTest, BetChangeHalvesTheStandingBetAndAsksAgain) {
    inject_cards({5, 9});
    type("100\rB");   // a bet, then the prompt again from the guess prompt
    type("x\r60\r");  // "x" is no bet and is asked again
    type("H");
    type("1\rQ  ");
    EXPECT_EQ(run_to_end([] { play_round(); }), 0);
    EXPECT_EQ(count_of(take_sent(), BET_PROMPT), 4);
    EXPECT_EQ(session.bankroll, 560);
}

}  // namespace
