#include <gtest/gtest.h>

#include "door/door_info.h"
#include "game/game_files.h"
#include "platform/dos/dos_files.h"
#include "platform/pc_text.h"
#include "tests/game/game_fixture.h"

namespace {

std::string lines(std::initializer_list<std::string> values) {
    std::string out;
    for (const std::string& value : values)
        out += value + "\r\n";
    return out;
}

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

class WholeSessionTest : public GameTest {
  protected:
    // The start-up after the door library's, as the program runs it: settings, month, files,
    // the caller's name and the caller's day and bankroll from the player file and the top ten.
    void start_game() {
        door_info.user_first_name = "JOHN";
        door_info.user_last_name = "SMITH";
        start_session();
    }
};

// Checks that `texts` appear in `sent` in this order.
void expect_in_order(const std::string& sent, const std::vector<std::string>& texts) {
    std::size_t pos = 0;
    for (const std::string& text : texts) {
        const std::size_t found = sent.find(text, pos);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << text;
        pos = found + text.size();
    }
}

TEST_F(WholeSessionTest, AScriptedSessionFromTheMenuToTheFarewell) {
    write_file("TAMBLE.CFG", lines({"500", "3", "100", "200", "300", "400", "500", "600"}));
    write_file("TAMBLE.TIM", lines({"3"}));
    const std::string other_players =
        lines({"Zed Quist", "1", "2", "1", "John Smith", "5", "6", "2", "alice Brown", "0", "1",
               "1", "Bob Stone", "3", "4", "1"});
    write_file("TAMBLE.USR", other_players + repeat(lines({" ", "0", "0", "0"}), 296));
    write_file("TOP10.DAT",
               lines({"Ann Lee", "2000", "Bob Stone", "700"}) + repeat(lines({"No One", "0"}), 8));
    const std::string winners =
        lines({"Old Timer", "1000000000", "1-5-2026"}) + repeat(lines({"No One", "0", " N/A"}), 9);
    write_file("TAMBLE.WIN", winners);

    inject_cards({7, 9, 3, 2, 2, 14, 8, 10, 13, 5, 9, 8, 12, 2, 2, 6, 3});
    type("P");
    type("0\rabc\r100\r");  // two bets asked again, then 100
    type("XH");             // an ignored key; 7 -> 9 right: 600
    type("C\rL");           // card change to 3; 3 -> 2 right on the halved bet 50: 650
    type("C\r");            // a second change in the row is refused
    type("B200\rH");        // a new bet; 2 -> 2 is a tie and costs 100: 550
    type("h\rL");           // half, 275; 2 -> A wrong: 275 (the second row)
    type("C\rH");           // change to 8 (the row's own change); 8 -> 10 right on 137: 412
    type("50\rH");          // 10 -> K right: 462
    type("A\rL");           // all in; K -> 5 right: 924 (the third row)
    type("100\rH");         // 5 -> 9 right: 1,024; eight guesses, six right, one wrong
    type("HCCHHH");         // bonus: 8 -> Q right, change to 2, refused, tie, 2 -> 6, 6 -> 3
    type("S ");             // the scores, and a key for the high-score screen
    type("x");              // any other key redraws the board
    type("Q  ");            // quit: the high scores and the limit busters each wait for a key

    start_game();
    EXPECT_EQ(session.plays_today, 0);  // the player file holds another day
    EXPECT_EQ(session.bankroll, 500);   // not in the top ten
    take_sent();
    EXPECT_EQ(run_to_end([] { main_menu(); }), 0);
    const std::string sent = take_sent();

    const std::vector<DealtCard> dealt = {
        {20, 12, "7"}, {26, 12, "9"}, {10, 12, "3"}, {26, 12, "3"}, {32, 12, "2"},
        {38, 12, "2"}, {20, 8, "A"},  {10, 8, "8"},  {20, 8, "8"},  {26, 8, "10"},
        {32, 8, "K"},  {20, 4, "5"},  {26, 4, "9"},  {22, 8, "8"},  {28, 8, "Q"},
        {13, 8, "2"},  {28, 8, "2"},  {34, 8, "2"},  {40, 8, "6"},  {46, 8, "3"}};
    EXPECT_EQ(dealt_cards(sent), dealt);
    EXPECT_EQ(count_of(sent, "Place your bet amount"), 11);
    expect_in_order(sent, {"Correct!!",
                           "Correct!!",
                           "You have already used your Card Change for this row!",
                           "It's a Tie! You lose $ " + fore(15) + "100",
                           "Wrong! It was Higher!",
                           "Correct!!",
                           "Correct!!",
                           "Correct!!",
                           "Correct!!",
                           "Congratulations! You have reached the Bonus Round!",
                           "Correct!!",
                           "Sorry, you have already used your Card Change!",
                           "It's a Tie!  You don't get the Bonus Amount!",
                           "Correct!!",
                           "Wrong!  It was Lower!  Bonus Round is over!",
                           "You have accummulated $" + fore(15) + "400",
                           "Updating Current Top Ten Scores. . .",
                           "for March 2026",
                           "John Smith\r\n",
                           "[ ]lay Game",
                           "[ ]lay Game",
                           "for March 2026",
                           "Tamble Limit Busters and Overall Scorers",
                           "Old Timer",
                           "Thank you for playing ",
                           "Returning To BBS. . ."});
    EXPECT_EQ(count_of(sent, "Correct!!"), 8);
    // The status panel after the last guess, before the bonus round.
    EXPECT_NE(sent.find(at(58, 4) + "1,024\r\n" + fore(11) + at(66, 7) + "   \r\n" + at(66, 7) +
                        "6\r\n" + fore(11) + at(66, 9) + "  \r\n" + at(66, 9) + "1\r\n" + fore(11) +
                        at(69, 11) + "   \r\n" + at(69, 11) + "1\r\n"),
              std::string::npos);

    EXPECT_EQ(session.bankroll, 1424);
    EXPECT_EQ(read_file("TOP10.DAT"),
              lines({"Ann Lee", "2000", "John Smith", "1424", "Bob Stone", "700"}) +
                  repeat(lines({"No One", "0"}), 7));
    // Descending byte order: lower case above upper case, the empty entries last.
    EXPECT_EQ(read_file("TAMBLE.USR"),
              lines({"alice Brown", "0", "1", "1", "Zed Quist", "1", "2", "1", "John Smith", "6",
                     "7", "1", "Bob Stone", "3", "4", "1"}) +
                  repeat(lines({" ", "0", "0", "0"}), 296));
    EXPECT_EQ(read_file("TAMBLE.WIN"), winners);
    EXPECT_EQ(read_file("TAMBLE.TIM"), lines({"3"}));
    EXPECT_TRUE(fake_port.incoming.empty());
}

}  // namespace
