#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "game/board.h"
#include "game/cards.h"
#include "platform/clock.h"
#include "platform/console/screen.h"
#include "tests/game/game_fixture.h"

namespace {

using CardsTest = GameTest;

// The byte stream of one card as the board has always painted it: every cell positioned on its
// own, first cleared, then filled with full blocks, then the faces in black on light grey.
std::string expected_fill(int x, int y, char cell) {
    // The colours are sent once, after the first positioning, and hold for all fifteen cells; the
    // first cell is therefore positioned twice.
    std::string out = at(x, y) + back(0) + fore(7);
    for (int row = y; row < y + 3; ++row)
        for (int column = x; column < x + 5; ++column)
            out += at(column, row) + cell;
    return out;
}

// The pass a card change paints over what stands there, without the clearing.
std::string expected_paint(int x, int y, const std::string& face) {
    // The face in the top left corner overwrites blocks that are already there, so the fill has to
    // come first.
    std::string out = expected_fill(x, y, '\xDB') + at(x, y) + fore(0) + back(7) + face;
    // For a card at column 20, row 12, the lower "10" starts at column 23 and a single character
    // stands at column 24, both on row 14, so either ends at the card's right edge. Only the
    // single character is followed by a line end.
    out += face == "10" ? at(x + 3, y + 2) + "10" : at(x + 4, y + 2) + face + "\r\n";
    return out + back(0);
}

std::string expected_card(int x, int y, const std::string& face) {
    return expected_fill(x, y, ' ') + expected_paint(x, y, face);
}

// Columns count from 1 as on the screen, and string positions from 0.
std::string screen_text(int column, int row, int length) {
    return screen_row_text(row).substr(static_cast<std::size_t>(column - 1),
                                       static_cast<std::size_t>(length));
}

TEST_F(CardsTest, FacesRunFromTwoToAce) {
    // The index is the card value less 2: a 10 is at index 8 and the ace, 14, at index 12.
    const std::array<const char*, 13> faces = {"2", "3",  "4", "5", "6", "7", "8",
                                               "9", "10", "J", "Q", "K", "A"};
    for (int value = 2; value <= 14; ++value)
        EXPECT_EQ(card_face(value), faces[static_cast<std::size_t>(value - 2)]);
}

TEST_F(CardsTest, DrawCardSendsEveryCellOnItsOwn) {
    draw_card(20, 12, 10);
    EXPECT_EQ(take_sent(), expected_card(20, 12, "10"));
    draw_card(26, 8, 11);
    EXPECT_EQ(take_sent(), expected_card(26, 8, "J"));
}

TEST_F(CardsTest, ATenFillsTheLastTwoColumnsAndOtherFacesTheLastOne) {
    // The two cards are six columns apart and five wide, so neither paints over the other and both
    // can be read from one screen.
    draw_card(20, 12, 10);
    draw_card(26, 12, 11);
    const std::string block(1, '\xDB');
    EXPECT_EQ(screen_text(20, 12, 5), "10" + block + block + block);
    EXPECT_EQ(screen_text(20, 13, 5), std::string(5, '\xDB'));
    EXPECT_EQ(screen_text(20, 14, 5), block + block + block + "10");
    EXPECT_EQ(screen_text(26, 12, 5), "J" + std::string(4, '\xDB'));
    EXPECT_EQ(screen_text(26, 14, 5), std::string(4, '\xDB') + "J");
    EXPECT_EQ(screen_cell(20, 12).attr, 0x70);  // black on light grey
    EXPECT_EQ(screen_cell(22, 13).attr, 0x07);  // the block in light grey on black
}

TEST_F(CardsTest, TheStatusPanelBlanksEachFieldBeforeWritingIt) {
    session.bankroll = 1234;
    session.correct = 2;
    session.wrong = 1;
    session.plays_today = 3;
    session.settings.plays_per_day = 10;
    terminal.door_name = "Tamble v1.7";
    // The fields are blanked over 14, 3, 2, 3 and 3 columns, and the cursor is set again after
    // each blanking because the blanks and the line end have moved it.
    draw_status_panel();
    EXPECT_EQ(take_sent(), fore(15) + at(58, 4) + std::string(14, ' ') + "\r\n" + at(58, 4) +
                               "1,234\r\n" +                                                //
                               fore(11) + at(66, 7) + "   \r\n" + at(66, 7) + "2\r\n" +     //
                               fore(11) + at(66, 9) + "  \r\n" + at(66, 9) + "1\r\n" +      //
                               fore(11) + at(69, 11) + "   \r\n" + at(69, 11) + "3\r\n" +   //
                               fore(11) + at(72, 12) + "   \r\n" + at(72, 12) + "10\r\n" +  //
                               fore(11) + back(1) + at(1, 1) + "Tamble v1.7\r\n" + back(0));
}

TEST_F(CardsTest, AShorterBankrollLeavesNoStaleDigits) {
    // "1,000,000" takes nine columns and "5" one; without the blanking the other eight characters
    // would stay.
    session.bankroll = 1000000;
    draw_status_panel();
    session.bankroll = 5;
    draw_status_panel();
    EXPECT_EQ(screen_text(58, 4, 14), "5" + std::string(13, ' '));
}

TEST_F(CardsTest, TheCardChangeShowsTheNewCardTwiceAndOnlyOncePerRow) {
    session.card_column = 26;
    session.card_row = 12;
    session.current_card = 5;
    session.bet_placed = true;
    // The 3 is there to be left alone: had the refused second change drawn a card, current_card
    // would no longer be 12.
    inject_cards({12, 3});
    take_sent();
    change_card();
    // The new card is painted first in its own place at column 10, then over the old card at
    // column 26. Neither pass clears first.
    EXPECT_EQ(take_sent(), expected_paint(10, 12, "Q") + expected_paint(26, 12, "Q"));
    EXPECT_EQ(session.current_card, 12);
    EXPECT_EQ(session.replacement_card, 12);
    EXPECT_EQ(session.change_column, 10);
    EXPECT_TRUE(session.card_change_used);
    EXPECT_FALSE(session.bet_placed);
    EXPECT_EQ(screen_text(10, 12, 1), "Q");
    EXPECT_EQ(screen_text(26, 12, 1), "Q");

    // Set again to show that a refused change also takes back the bet mark.
    session.bet_placed = true;
    change_card();
    EXPECT_EQ(take_sent(), cleared_line() + fore(15) + back(1) + at(1, 18) +
                               "You have already used your Card Change for this row!" + back(0));
    EXPECT_EQ(session.current_card, 12);
    EXPECT_TRUE(session.card_change_used);
    EXPECT_FALSE(session.bet_placed);
}

TEST_F(CardsTest, NeighbouringMomentsGiveUnrelatedEvenlySpreadCards) {
    // Thirteen thousand hundredths in a row, as a fast caller would draw them.
    std::array<int, 15> counts{};
    int repeats = 0;
    // 0 is no card value, so the first draw cannot count as a repeat.
    int previous = 0;
    constexpr int draws = 130000;
    for (std::uint32_t seed = 4000000; seed < 4000000 + draws; ++seed) {
        const int card = card_for_seed(seed);
        // These two stop the test before a value outside 2 to 14 could index past the array.
        ASSERT_GE(card, 2);
        ASSERT_LE(card, 14);
        ++counts[static_cast<std::size_t>(card)];
        if (card == previous) ++repeats;
        previous = card;
    }
    // Each value is expected 10,000 times in the 130,000 draws, give or take 500. The repeats
    // below may be off by 1,000.
    for (int value = 2; value <= 14; ++value)
        EXPECT_NEAR(counts[static_cast<std::size_t>(value)], draws / 13, draws / 13 / 20) << value;
    // One pair in thirteen repeats for independent cards.
    EXPECT_NEAR(repeats, draws / 13, draws / 13 / 10);
}

TEST_F(CardsTest, EachCardIsDrawnFromTheMomentItIsDealt) {
    // Stops the clock at a known moment, so that the seed worked out here and the one
    // random_card() takes are the same.
    clock_set_manual(2026, 3, 7, 21, 15, 42);
    const ClockTime now = clock_time();
    // The seed is the number of hundredths since midnight: 21:15:42 is 76,542 seconds, which gives
    // 7,654,200 plus the hundredths. The date has no part in it.
    const auto seed = static_cast<std::uint32_t>(
        ((now.hour * 60 + now.minute) * 60 + now.second) * 100 + now.hundredths);
    EXPECT_EQ(random_card(), card_for_seed(seed));
    EXPECT_EQ(random_card(), card_for_seed(seed));  // the clock stood still
    // An injected card goes before the clock for one draw, after which the clock decides again.
    inject_cards({14});
    EXPECT_EQ(random_card(), 14);
    EXPECT_EQ(random_card(), card_for_seed(seed));
}

// Two sessions drawing at the very same moments, as two nodes answering at once do: each has its
// own secret, so their cards agree no more often than chance (one in thirteen), and a caller who
// knows the moment knows nothing of the card.
TEST_F(CardsTest, TwoSessionsAtTheSameMomentsDrawIndependentCards) {
    constexpr std::uint32_t moments = 100000;
    std::vector<int> first;
    first.reserve(moments);
    for (std::uint32_t seed = 0; seed < moments; ++seed)
        first.push_back(card_for_seed(seed));
    set_card_secret(std::nullopt);  // the other node's session
    int agreed = 0;
    for (std::uint32_t seed = 0; seed < moments; ++seed)
        agreed += card_for_seed(seed) == first[seed];
    // Chance gives 7692 with a spread of 84; equal secrets would give all 100000.
    EXPECT_NEAR(agreed, moments / 13, 1000);
}

// 100,000 cards per face from consecutive moments under a fixed secret (so the figure is the
// same every run): the chi-square of the thirteen counts stays below the critical value of
// p = 1e-6 with 12 degrees of freedom, which a face two per cent too likely exceeds.
TEST_F(CardsTest, FacesAreEquallyLikelyByChiSquare) {
    set_card_secret(HashKey{0x0123456789abcdefULL, 0xfedcba9876543210ULL});
    constexpr int per_face = 100000;
    constexpr int draws = per_face * (HIGHEST_CARD - LOWEST_CARD + 1);
    std::array<int, HIGHEST_CARD + 1> counts{};
    for (int seed = 0; seed < draws; ++seed)
        ++counts[static_cast<std::size_t>(card_for_seed(static_cast<std::uint32_t>(seed)))];
    double chi_square = 0;
    for (int face = LOWEST_CARD; face <= HIGHEST_CARD; ++face) {
        const double off = counts[static_cast<std::size_t>(face)] - per_face;
        chi_square += off * off / per_face;
    }
    EXPECT_LT(chi_square, 50.8);
    EXPECT_EQ(counts[0] + counts[1], 0);
}

TEST_F(CardsTest, DealCardPaintsAtTheCardPlaceAndMakesItCurrent) {
    session.card_column = 32;
    session.card_row = 8;
    inject_cards({2});
    deal_card();
    // A dealt card is cleared before it is painted, unlike the card of a change.
    EXPECT_EQ(take_sent(), expected_card(32, 8, "2"));
    EXPECT_EQ(session.current_card, 2);
}

}  // namespace
