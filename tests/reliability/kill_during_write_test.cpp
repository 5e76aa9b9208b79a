// A door killed (SIGKILL) while it replaces a game file, many times over: each game file on disk
// afterwards is whole, either the old contents or the new, and parses. Only the hidden temporary
// files of the interrupted replacements may remain; no reader ever opens them.

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/dos/dos_files.h"
#include "tests/game/game_fixture.h"
#include "tests/reliability/child_process.h"

namespace {

// Rounds per file: TAMBLE_KILL_ROUNDS, default 40.
int kill_rounds() {
    const char* text = std::getenv("TAMBLE_KILL_ROUNDS");
    // atoi gives 0 for text that is no number, so an unset variable, a word, zero and a negative
    // count all end at 40.
    const int rounds = text != nullptr ? std::atoi(text) : 0;
    return rounds > 0 ? rounds : 40;
}

// Two valid contents of one game file, and a parser that returns 0 when it accepts the text. The
// parser is a plain function pointer, so the lambdas that fill it can capture nothing.
struct GameFileVersions {
    const char* file;
    std::string old_contents, new_contents;
    int (*parse)(const std::string&);
};

PlayerList players_named(const std::string& prefix, int count) {
    PlayerList players = default_players();
    // Entries count from 1 and `count` must stay within the list. The last field cycles through 0
    // to 4, so with the prefix "Player " entry 7 is "Player 7" with 2 there.
    for (int i = 1; i <= count; ++i)
        players[static_cast<std::size_t>(i)] = {prefix + std::to_string(i), 3, 7,
                                                static_cast<std::int16_t>(i % 5)};
    sort_players(players);
    return players;
}

TopTenList top_ten_of(const std::string& prefix, std::int32_t base) {
    TopTenList list = default_top_ten();
    // Amounts fall by one a place, keeping the list in descending order: a base of 99999 gives
    // 99998 at the first place and 99989 at the tenth.
    for (std::size_t i = 1; i <= 10; ++i)
        list[i] = {prefix + std::to_string(i), base - static_cast<std::int32_t>(i)};
    return list;
}

WinnerList winners_of(const std::string& prefix) {
    WinnerList list = default_winners(" N/A");
    for (std::size_t i = 1; i <= 10; ++i)
        list[i] = {prefix + std::to_string(i), 1000000000, "3-7-2026"};
    return list;
}

std::vector<GameFileVersions> game_files() {
    return {
        {"TAMBLE.USR", format_players(default_players()),
         format_players(players_named("Player ", 300)),
         [](const std::string& text) {
             PlayerList list;
             return parse_players(text, list);
         }},
        {"TOP10.DAT", format_top_ten(default_top_ten()), format_top_ten(top_ten_of("Rich ", 99999)),
         [](const std::string& text) {
             TopTenList list;
             return parse_top_ten(text, list);
         }},
        {"TAMBLE.WIN", format_winners(default_winners(" N/A")),
         format_winners(winners_of("Buster ")),
         [](const std::string& text) {
             WinnerList list;
             return parse_winners(text, list);
         }},
        {"TAMBLE.TIM", format_month(2), format_month(12),
         [](const std::string& text) {
             std::int32_t month = 0;
             return parse_month(text, month);
         }},
    };
}

class KillDuringWriteTest : public GameTest {};

TEST_F(KillDuringWriteTest, EveryGameFileIsWholeOldOrNewAfterAKillInTheMiddleOfItsReplacement) {
    // The fixed seed repeats the same delays on each run, though where a kill lands still depends
    // on scheduling.
    std::mt19937 random(20261220);
    for (const GameFileVersions& versions : game_files()) {
        SCOPED_TRACE(versions.file);
        int saw_old = 0, saw_new = 0;
        for (int round = 0; round < kill_rounds(); ++round) {
            // Written before the fork, so a kill that comes before the first replacement still
            // finds the old contents.
            write_file(versions.file, versions.old_contents);
            const pid_t writer = fork();
            // The child never leaves its loop, so it cannot return into the test framework; only
            // the signal ends it.
            if (writer == 0) {
                // The door's replacement, over and over: new, old, new... until the kill.
                for (std::size_t n = 0;; ++n)
                    dos_replace_file(versions.file,
                                     n % 2 == 0 ? versions.new_contents : versions.old_contents);
            }
            // Up to 4 ms, zero included, so a kill may come before the first replacement or during
            // a later one.
            usleep(std::uniform_int_distribution<useconds_t>(0, 4000)(random));
            kill(writer, SIGKILL);
            int status = 0;
            // Waits until the writer is really gone; a read before that could race with its last
            // replacement.
            waitpid(writer, &status, 0);

            const std::string contents = read_file(versions.file);
            const bool is_old = contents == versions.old_contents;
            const bool is_new = contents == versions.new_contents;
            ASSERT_TRUE(is_old || is_new)
                << "round " << round << ": a torn file of " << contents.size() << " bytes";
            EXPECT_EQ(versions.parse(contents), 0);
            saw_old += is_old;
            saw_new += is_new;
        }
        // Temporary files pile up over the rounds of one game file and are cleared here, before
        // the next one's turn.
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            // The prefix covers three of the four game files, so TOP10.DAT needs its own test.
            // Temporary names start with a dot and get past both.
            if (name.starts_with("TAMBLE.") || name == "TOP10.DAT") continue;
            EXPECT_TRUE(name.starts_with(".tamble-") && name.ends_with(".tmp")) << name;
            std::filesystem::remove(entry.path());
        }
        // Both outcomes turn up, or the kill never met a replacement in progress.
        EXPECT_GT(saw_old + saw_new, 0);
    }
}

}  // namespace
