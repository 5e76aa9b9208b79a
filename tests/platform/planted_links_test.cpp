// Nothing the door writes follows a link that another user planted in a directory others may
// write: the log, the nodes' lock file and every replaced file (game files, bulletins) refuse it,
// while a link of the file's own owner is followed as before. The lock file lets nobody lock it
// who may not write the game files, and a read lock (no node takes one) is given up at once.
// Each link is planted by a second user (nobody), so these need root.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/dos/dos_files.h"
#include "platform/dos/log_file.h"
#include "platform/dos/record_lock.h"
#include "tests/support/foreign_read_lock.h"
#include "tests/support/platform_env.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t NOBODY = 65534;

// Runs `body` in a child process as nobody; its exit code.
int as_nobody(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgid(NOBODY) != 0 || setuid(NOBODY) != 0) _exit(126);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

mode_t mode_of(const std::string& path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

class PlantedLinks : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        if (geteuid() != 0) GTEST_SKIP() << "needs root to run a second user (nobody)";
        chmod(dir.c_str(), 0755);
        // A door directory others may write, as a careless host leaves it.
        fs::create_directory(dir + "/door");
        chmod((dir + "/door").c_str(), 01777);
        write_file("victim", "root's own");
        chmod((dir + "/victim").c_str(), 0600);
    }
    void TearDown() override {
        log_file_reset();
        PlatformTest::TearDown();
    }
    void plant(const std::string& name, const std::string& target) {
        const std::string link = dir + "/door/" + name;
        ASSERT_EQ(as_nobody([&] { return symlink(target.c_str(), link.c_str()) == 0 ? 0 : 1; }), 0);
    }
};

struct Writer {
    const char* file;
    std::function<bool()> writes;  // true when it wrote
};

const Writer WRITERS[] = {
    {"TAMBLE.LOG",
     [] {
         log_file_reset();  // a failure is said once a run
         log_file_set("door/TAMBLE.LOG");
         testing::internal::CaptureStderr();
         log_file_append("JOHN SMITH entered");
         return testing::internal::GetCapturedStderr().empty();
     }},
    {"TAMBLE.LCK",
     [] {
         RecordLock lock;
         testing::internal::CaptureStderr();
         const int error = record_lock_take("door/TAMBLE.LCK", 0, lock);
         testing::internal::GetCapturedStderr();
         record_lock_release(lock);
         return error == 0;
     }},
    {"TOP10.ANS", [] { return dos_replace_file("door/TOP10.ANS", "bulletin") == 0; }},
};

TEST_F(PlantedLinks, ALinkToAnotherUsersFileIsNeverWrittenThrough) {
    for (const Writer& writer : WRITERS) {
        SCOPED_TRACE(writer.file);
        plant(writer.file, dir + "/victim");
        EXPECT_FALSE(writer.writes());
        EXPECT_EQ(read_file("victim"), "root's own");
        EXPECT_EQ(mode_of(dir + "/victim"), 0600);
        EXPECT_TRUE(fs::is_symlink(dir + "/door/" + writer.file));
    }
}

TEST_F(PlantedLinks, ALinkToAMissingFileMakesNone) {
    for (const Writer& writer : WRITERS) {
        SCOPED_TRACE(writer.file);
        plant(writer.file, dir + "/created");
        EXPECT_FALSE(writer.writes());
        EXPECT_FALSE(fs::exists(dir + "/created"));
    }
}

TEST_F(PlantedLinks, ALinkToItsOwnersOwnFileIsFollowed) {
    for (const Writer& writer : WRITERS) {
        SCOPED_TRACE(writer.file);
        const std::string own = dir + "/door/own-" + writer.file;
        ASSERT_EQ(as_nobody([&] {
                      const int fd = open(own.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
                      return fd >= 0 && close(fd) == 0 ? 0 : 1;
                  }),
                  0);
        plant(writer.file, own);
        EXPECT_TRUE(writer.writes());
    }
    EXPECT_EQ(read_file("door/own-TAMBLE.LOG"), "JOHN SMITH entered\n");
    EXPECT_EQ(read_file("door/own-TOP10.ANS"), "bulletin");
}

TEST_F(PlantedLinks, OnlyThoseWhoMayWriteTheGameFilesMayOpenTheLockFile) {
    struct Case {
        mode_t umask;
        mode_t made;
    };
    for (const Case c : {Case{022, 0600}, Case{002, 0660}, Case{0, 0666}, Case{077, 0600}}) {
        SCOPED_TRACE(c.umask);
        fs::remove(dir + "/TAMBLE.LCK");
        const mode_t old = umask(c.umask);
        RecordLock lock;
        EXPECT_EQ(record_lock_take("TAMBLE.LCK", 0, lock), 0);
        umask(old);
        record_lock_release(lock);
        EXPECT_EQ(mode_of(dir + "/TAMBLE.LCK"), c.made);
    }
    // One of ours that others may read, as made before: mended at the next lock.
    chmod((dir + "/TAMBLE.LCK").c_str(), 0644);
    RecordLock lock;
    EXPECT_EQ(record_lock_take("TAMBLE.LCK", 0, lock), 0);
    record_lock_release(lock);
    EXPECT_EQ(mode_of(dir + "/TAMBLE.LCK"), 0600);
}

// A lock file of somebody else's that nobody may read: nobody's read lock holds up the nodes,
// and the door says so at once instead of waiting out its bound.
TEST_F(PlantedLinks, AReadLockOfAUserWhoMayReadTheLockFileIsGivenUpAtOnce) {
    const std::string lock_path = dir + "/door/TAMBLE.LCK";
    const ForeignReadLock reader(lock_path);
    ASSERT_TRUE(reader.held()) << "nobody could not take a read lock";
    RecordLock lock;
    testing::internal::CaptureStderr();
    // A bound far beyond any test's: only the refusal at once lets this return.
    EXPECT_EQ(record_lock_take("door/TAMBLE.LCK", 3'600'000, lock), dos_error::LOCK_VIOLATION);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("a read lock holds the game files' lock"), std::string::npos) << said;
    EXPECT_EQ(mode_of(lock_path), 0644);  // not ours to change
}

}  // namespace
