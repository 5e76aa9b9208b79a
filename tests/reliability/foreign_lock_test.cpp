// The nodes' lock file held by a read lock of a user who may read it (not a node: nodes lock
// exclusively): the door gives up at once with the lock violation, tells the caller why the game
// cannot go on and the sysop who holds it up, instead of keeping the caller waiting in silence.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "game/game_file_format.h"
#include "tests/reliability/door_process.h"
#include "tests/support/foreign_read_lock.h"

namespace {

TEST(ForeignLock, AReadLockOnTheLockFileEndsTheCallAtOnceWithItsReason) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to hold the lock as a second user (nobody)";
    DoorDirectory dir;
    dir.remote_setup();
    dir.write("TAMBLE.CFG", settings_file(500, 30));
    // No player file yet: the door creates it at start-up, under the lock.
    chmod(dir.path().c_str(), 0755);
    const ForeignReadLock reader(dir.file("TAMBLE.LCK"));
    ASSERT_TRUE(reader.held()) << "nobody could not take a read lock";

    DoorProcess door(dir, {});
    EXPECT_TRUE(door.wait_for("The game files are held up on this BBS", 60s)) << door.output();
    EXPECT_EQ(door.wait_exit(), 33);
    EXPECT_NE(dir.read("TAMBLE.LOG").find("a read lock holds the game files' lock"),
              std::string::npos)
        << dir.read("TAMBLE.LOG");
}

}  // namespace
