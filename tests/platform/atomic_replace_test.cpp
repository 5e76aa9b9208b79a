// A game file's atomic replacement: the read and write bits of the old file and never more, a
// symlink kept as a symlink with its target written in the target's directory, anything but a
// regular file refused, and the temporaries of killed replacements swept under the lock.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "platform/dos/dos_files.h"
#include "platform/dos/record_lock.h"
#include "tests/support/platform_env.h"

namespace fs = std::filesystem;

namespace {

class AtomicReplaceTest : public PlatformTest {
  protected:
    mode_t mode_of(const std::string& name) {
        struct stat st {};
        EXPECT_EQ(lstat((dir + "/" + name).c_str(), &st), 0) << name;
        return st.st_mode & 07777;
    }
    bool is_link(const std::string& name) { return fs::is_symlink(dir + "/" + name); }
    std::set<std::string> entries(const std::string& sub = "") {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir + "/" + sub))
            names.insert(entry.path().filename().string());
        return names;
    }
    void age(const std::string& name, int seconds) {
        const timeval then[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
        ASSERT_EQ(utimes((dir + "/" + name).c_str(), then), 0);
    }
};

struct ModeCase {
    mode_t old_mode;
    mode_t new_mode;
};

TEST_F(AtomicReplaceTest, TheNewFileTakesTheOldOnesReadAndWriteBitsOnly) {
    const ModeCase cases[] = {
        {06755, 0644},  // setuid, setgid and execute are never carried over
        {01777, 0666},  // nor the sticky bit
        {0600, 0600},  {0640, 0640}, {0604, 0604},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.old_mode);
        write_file("TAMBLE.USR", "old");
        ASSERT_EQ(chmod((dir + "/TAMBLE.USR").c_str(), c.old_mode), 0);
        ASSERT_EQ(dos_replace_file("TAMBLE.USR", "new"), 0);
        EXPECT_EQ(read_file("TAMBLE.USR"), "new");
        EXPECT_EQ(mode_of("TAMBLE.USR"), c.new_mode);
    }
    // A new file: 0666 less the umask.
    const mode_t old_umask = umask(027);
    ASSERT_EQ(dos_replace_file("TOP10.DAT", "new"), 0);
    umask(old_umask);
    EXPECT_EQ(mode_of("TOP10.DAT"), 0640);
    EXPECT_EQ(entries(), (std::set<std::string>{"TAMBLE.USR", "TOP10.DAT"}));
}

// Regression: the replacement renamed a regular file over the symlink and copied the mode of its
// setuid target, so a TAMBLE.USR linked to a file of mode 06755 became a setuid executable.
TEST_F(AtomicReplaceTest, ASymlinkStaysALinkAndItsSetuidTargetLosesTheBits) {
    fs::create_directories(dir + "/shared");
    write_file("shared/USERS.DAT", "old");
    ASSERT_EQ(chmod((dir + "/shared/USERS.DAT").c_str(), 06755), 0);
    fs::create_symlink("shared/USERS.DAT", dir + "/TAMBLE.USR");
    ASSERT_EQ(dos_replace_file("tamble.usr", "new"), 0);
    EXPECT_TRUE(is_link("TAMBLE.USR"));
    EXPECT_EQ(fs::read_symlink(dir + "/TAMBLE.USR"), "shared/USERS.DAT");
    EXPECT_EQ(read_file("shared/USERS.DAT"), "new");
    EXPECT_EQ(mode_of("shared/USERS.DAT"), 0644);
    // The temporary file was made and renamed in the target's own directory.
    EXPECT_EQ(entries(), (std::set<std::string>{"TAMBLE.USR", "shared"}));
    EXPECT_EQ(entries("shared"), (std::set<std::string>{"USERS.DAT"}));
}

TEST_F(AtomicReplaceTest, ChainsAndDanglingLinksWriteTheFileTheyFinallyName) {
    fs::create_directories(dir + "/shared");
    write_file("shared/TOP.DAT", "old");
    fs::create_symlink(dir + "/shared/TOP.DAT", dir + "/middle");
    fs::create_symlink("middle", dir + "/TOP10.DAT");
    ASSERT_EQ(dos_replace_file("TOP10.DAT", "new"), 0);
    EXPECT_TRUE(is_link("TOP10.DAT") && is_link("middle"));
    EXPECT_EQ(read_file("shared/TOP.DAT"), "new");
    // A link to a file not there yet creates that file.
    fs::create_symlink("shared/WIN.DAT", dir + "/TAMBLE.WIN");
    ASSERT_EQ(dos_replace_file("TAMBLE.WIN", "winners"), 0);
    EXPECT_TRUE(is_link("TAMBLE.WIN"));
    EXPECT_EQ(read_file("shared/WIN.DAT"), "winners");
    // A loop is no file at all.
    fs::create_symlink("LOOP.B", dir + "/LOOP.A");
    fs::create_symlink("LOOP.A", dir + "/LOOP.B");
    EXPECT_EQ(dos_replace_file("LOOP.A", "x"), dos_error::PATH_NOT_FOUND);
}

TEST_F(AtomicReplaceTest, AnythingButARegularFileIsRefusedAndLeftAlone) {
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0666), 0);
    fs::create_directories(dir + "/TAMBLE.TIM");
    fs::create_symlink("fifo", dir + "/TOP10.DAT");
    fs::create_symlink("/dev/null", dir + "/TAMBLE.WIN");
    for (const char* name : {"TAMBLE.TIM", "TOP10.DAT", "TAMBLE.WIN"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(dos_replace_file(name, "x"), dos_error::ACCESS_DENIED);
    }
    EXPECT_TRUE(fs::is_fifo(dir + "/fifo"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(entries(), (std::set<std::string>{"TAMBLE.TIM", "TAMBLE.WIN", "TOP10.DAT", "fifo"}));
}

// A privileged door must never write where a link's owner could not: a link that somebody else
// planted, naming a file not theirs, is refused.
TEST_F(AtomicReplaceTest, APlantedLinkToAnotherUsersFileIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to own files as two users";
    constexpr uid_t NOBODY = 65534;
    write_file("passwd", "root's own");
    fs::create_symlink("passwd", dir + "/TOP10.DAT");
    ASSERT_EQ(lchown((dir + "/TOP10.DAT").c_str(), NOBODY, NOBODY), 0);
    EXPECT_EQ(dos_replace_file("TOP10.DAT", "x"), dos_error::ACCESS_DENIED);
    EXPECT_EQ(read_file("passwd"), "root's own");
    EXPECT_TRUE(is_link("TOP10.DAT"));
    // The same link to a file of its own owner is followed.
    ASSERT_EQ(chown((dir + "/passwd").c_str(), NOBODY, NOBODY), 0);
    EXPECT_EQ(dos_replace_file("TOP10.DAT", "x"), 0);
    EXPECT_EQ(read_file("passwd"), "x");
}

TEST_F(AtomicReplaceTest, TheLockHolderSweepsOnlyStaleTemporariesOfTheFileItWrites) {
    fs::create_directories(dir + "/shared");
    fs::create_symlink("shared/TOP10.DAT", dir + "/TOP10.DAT");
    write_file("shared/TOP10.DAT", "top");
    write_file("shared/.tamble-TOP10.DAT-123.tmp", "killed an hour ago");
    age("shared/.tamble-TOP10.DAT-123.tmp", 3600);
    write_file("shared/.tamble-TOP10.DAT-456.tmp", "being written now");
    write_file("shared/.tamble-TAMBLE.USR-789.tmp", "another file's");
    age("shared/.tamble-TAMBLE.USR-789.tmp", 3600);
    write_file("shared/.tamble-TOP10.DAT-x.tmp", "not one of ours");
    age("shared/.tamble-TOP10.DAT-x.tmp", 3600);

    RecordLock not_held;
    dos_sweep_temporaries("TOP10.DAT", not_held);
    EXPECT_EQ(entries("shared").size(), 5u);

    RecordLock lock;
    ASSERT_EQ(record_lock_take("TAMBLE.LCK", 0, lock), 0);
    dos_sweep_temporaries("TOP10.DAT", lock);
    record_lock_release(lock);
    EXPECT_EQ(entries("shared"),
              (std::set<std::string>{"TOP10.DAT", ".tamble-TOP10.DAT-456.tmp",
                                     ".tamble-TAMBLE.USR-789.tmp", ".tamble-TOP10.DAT-x.tmp"}));
}

}  // namespace
