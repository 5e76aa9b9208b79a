// Every write of a game file against a read-only directory and a read-only file: the program
// ends with access denied, the old file stays whole and no partial file is left beside it. (The
// full disk needs the program's own signal set-up, so it runs against the whole program.)

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "game/game_files.h"
#include "platform/dos/dos_files.h"
#include "tests/game/game_fixture.h"
#include "tests/reliability/child_process.h"

namespace {

struct GameWrite {
    const char* name;
    const char* file;
    void (*write)();
};

void month_changed() {
    session.today_month = 4;
    check_month();
}

const GameWrite GAME_WRITES[] = {
    {"save_players", "TAMBLE.USR", save_players},
    {"save_top_ten", "TOP10.DAT", save_top_ten},
    {"save_winners", "TAMBLE.WIN", save_winners},
    // A month's reset writes the month last, so that a reset cut short is made again.
    {"check_month", "TOP10.DAT", month_changed},
    {"create_player_file", "TAMBLE.USR", create_player_file},
    {"create_top_ten_file", "TOP10.DAT", create_top_ten_file},
};

std::set<std::string> entries_of(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename() != "TAMBLE.LCK") names.insert(entry.path().filename().string());
    return names;
}

class FileFaultTest : public GameTest {
  protected:
    // Game files that differ from what the session holds, so that a rewrite would show.
    void write_old_files() {
        PlayerList players = default_players();
        players[1] = {"Old Player", 1, 2, 3};
        TopTenList top_ten = default_top_ten();
        top_ten[1] = {"Old Player", 777};
        WinnerList winners = default_winners(" N/A");
        winners[1] = {"Old Buster", 1000000000, "1-2-2025"};
        old_ = {{"TAMBLE.USR", format_players(players)},
                {"TOP10.DAT", format_top_ten(top_ten)},
                {"TAMBLE.WIN", format_winners(winners)},
                {"TAMBLE.TIM", "3\r\n"}};
        for (const auto& [name, contents] : old_)
            write_file(name, contents);
    }
    void expect_old_files_whole() {
        for (const auto& [name, contents] : old_)
            EXPECT_EQ(read_file(name), contents) << name;
        std::set<std::string> expected;
        for (const auto& [name, contents] : old_)
            expected.insert(name);
        EXPECT_EQ(entries_of(dir), expected) << "a partial or temporary file was left behind";
    }
    // A file that the write creates: absent before, and so after a refused write.
    void forget(const std::string& name) {
        std::filesystem::remove(dir + "/" + name);
        std::erase_if(old_, [&](const auto& old) { return old.first == name; });
    }
    // The test directory and its files belong to the unprivileged user the child runs as.
    void hand_over_directory() {
        if (geteuid() != 0) return;
        ASSERT_EQ(chown(dir.c_str(), NOBODY, NOBODY), 0);
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            ASSERT_EQ(chown(entry.path().c_str(), NOBODY, NOBODY), 0);
    }
    int run_write(const GameWrite& write, ChildLimits limits) {
        return run_in_child(
            [&] {
                start_player("New Player");
                session.top_ten[1] = {"New Player", 900};
                session.winners[1] = {"New Buster", 1000000000, "3-7-2026"};
                write.write();
                return 0;
            },
            limits);
    }
    std::vector<std::pair<std::string, std::string>> old_;
};

TEST_F(FileFaultTest, EachGameWriteIntoAReadOnlyDirectoryIsRefusedWithAccessDenied) {
    for (const GameWrite& write : GAME_WRITES) {
        SCOPED_TRACE(write.name);
        write_old_files();
        if (std::string(write.name).starts_with("create_")) forget(write.file);
        hand_over_directory();
        ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
        EXPECT_EQ(run_write(write, {.unprivileged = true}), dos_error::ACCESS_DENIED);
        ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
        expect_old_files_whole();
    }
}

TEST_F(FileFaultTest, EachGameWriteOverAReadOnlyFileIsRefusedWithAccessDenied) {
    for (const GameWrite& write : GAME_WRITES) {
        if (std::string(write.name).starts_with("create_")) continue;  // no file to protect
        SCOPED_TRACE(write.name);
        write_old_files();
        hand_over_directory();
        ASSERT_EQ(chmod(write.file, 0444), 0);
        EXPECT_EQ(run_write(write, {.unprivileged = true}), dos_error::ACCESS_DENIED);
        ASSERT_EQ(chmod(write.file, 0644), 0);
        expect_old_files_whole();
    }
}

}  // namespace
