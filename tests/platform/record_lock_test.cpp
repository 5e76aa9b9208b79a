// The door directory's lock: one owner at a time, a bounded wait that gives up with the lock
// violation, and a holder's death releasing it, with either kind of POSIX record lock.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/dos/dos_files.h"
#include "platform/dos/record_lock.h"
#include "tests/support/platform_env.h"

namespace {

class RecordLockTest : public PlatformTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        record_lock_use_process_locks(GetParam());
    }
    void TearDown() override {
        record_lock_use_process_locks(false);
        PlatformTest::TearDown();
    }
    // A child process that takes the lock and holds it until it is killed; returns once it holds.
    pid_t holder() {
        int ready[2];
        if (pipe(ready) != 0) std::abort();
        const pid_t pid = fork();
        if (pid == 0) {
            RecordLock lock;
            if (record_lock_take("TAMBLE.LCK", 0, lock) != 0) _exit(1);
            if (write(ready[1], "x", 1) != 1) _exit(1);
            for (;;)
                pause();
        }
        close(ready[1]);
        char byte = 0;
        EXPECT_EQ(read(ready[0], &byte, 1), 1) << "the holder could not take the lock";
        close(ready[0]);
        return pid;
    }
    void end(pid_t pid) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};

TEST_P(RecordLockTest, AHeldLockIsWaitedForWithinItsBoundAndThenRefused) {
    const pid_t other = holder();
    RecordLock lock;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(record_lock_take("tamble.lck", 300, lock), dos_error::LOCK_VIOLATION);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
    EXPECT_EQ(lock.fd, -1);
    end(other);
    // Free again: granted at once, and released for the next owner.
    ASSERT_EQ(record_lock_take("TAMBLE.LCK", 0, lock), 0);
    EXPECT_GT(lock.granted_at, 0);
    record_lock_release(lock);
    EXPECT_EQ(record_lock_take("TAMBLE.LCK", 0, lock), 0);
    record_lock_release(lock);
}

TEST_P(RecordLockTest, AHolderThatIsKilledReleasesItToTheNodeWaiting) {
    const pid_t other = holder();
    // The holder is killed while this node waits, however the two fall in time.
    const pid_t killer = fork();
    if (killer == 0) {
        usleep(100'000);
        kill(other, SIGKILL);
        _exit(0);
    }
    RecordLock lock;
    EXPECT_EQ(record_lock_take("TAMBLE.LCK", 60'000, lock), 0);
    record_lock_release(lock);
    waitpid(killer, nullptr, 0);
    waitpid(other, nullptr, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RecordLockTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& kind) {
                             return kind.param ? "ProcessLocks" : "OpenFileDescriptionLocks";
                         });

using RecordLockFileTest = PlatformTest;

TEST_F(RecordLockFileTest, TwoOpensInOneProcessExcludeEachOther) {
    RecordLock first, second;
    ASSERT_EQ(record_lock_take("TAMBLE.LCK", 0, first), 0);
    EXPECT_EQ(record_lock_take("TAMBLE.LCK", 50, second), dos_error::LOCK_VIOLATION);
    record_lock_release(first);
    EXPECT_EQ(record_lock_take("TAMBLE.LCK", 0, second), 0);
    record_lock_release(second);
}

TEST_F(RecordLockFileTest, ALockFileThatIsNotARegularFileIsRefused) {
    std::filesystem::create_directory(dir + "/TAMBLE.LCK");
    RecordLock lock;
    EXPECT_EQ(record_lock_take("TAMBLE.LCK", 0, lock), dos_error::ACCESS_DENIED);
    std::filesystem::remove(dir + "/TAMBLE.LCK");
    ASSERT_EQ(mkfifo((dir + "/TAMBLE.LCK").c_str(), 0666), 0);
    EXPECT_EQ(record_lock_take("TAMBLE.LCK", 0, lock), dos_error::ACCESS_DENIED);
}

}  // namespace
