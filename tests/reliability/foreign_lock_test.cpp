// The nodes' lock file held by a read lock of a user who may read it (not a node: nodes lock
// exclusively): the door gives up at once with the lock violation, tells the caller why the game
// cannot go on and the sysop who holds it up, instead of keeping the caller waiting in silence.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "game/game_file_format.h"
#include "tests/reliability/child_process.h"
#include "tests/reliability/door_process.h"

namespace {

constexpr uid_t SOMEBODY_ELSE = 65533;

TEST(ForeignLock, AReadLockOnTheLockFileEndsTheCallAtOnceWithItsReason) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to hold the lock as a second user (nobody)";
    DoorDirectory dir;
    dir.remote_setup();
    dir.write("TAMBLE.CFG", settings_file(500, 30));
    // No player file yet: the door creates it at start-up, under the lock.
    dir.write("TAMBLE.LCK", "");
    chmod(dir.path().c_str(), 0755);
    ASSERT_EQ(chown(dir.file("TAMBLE.LCK").c_str(), SOMEBODY_ELSE, SOMEBODY_ELSE), 0);
    ASSERT_EQ(chmod(dir.file("TAMBLE.LCK").c_str(), 0644), 0);
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t reader = fork();
    if (reader == 0) {
        if (setgid(NOBODY) != 0 || setuid(NOBODY) != 0) _exit(126);
        const int fd = open(dir.file("TAMBLE.LCK").c_str(), O_RDONLY);
        flock request{};
        request.l_type = F_RDLCK;
        request.l_whence = SEEK_SET;
        if (fd < 0 || fcntl(fd, F_SETLK, &request) != 0) _exit(1);
        close(done[1]);
        if (write(ready[1], "x", 1) != 1) _exit(1);
        char byte;
        static_cast<void>(read(done[0], &byte, 1));
        _exit(0);
    }
    close(ready[1]);
    close(done[0]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "nobody could not take a read lock";

    DoorProcess door(dir, {});
    EXPECT_TRUE(door.wait_for("The game files are held up on this BBS", 60s)) << door.output();
    EXPECT_EQ(door.wait_exit(), 33);
    EXPECT_NE(dir.read("TAMBLE.LOG").find("a read lock holds the game files' lock"),
              std::string::npos)
        << dir.read("TAMBLE.LOG");
    close(done[1]);
    close(ready[0]);
    waitpid(reader, nullptr, 0);
}

}  // namespace
