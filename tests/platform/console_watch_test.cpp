// The node's watch socket as the door offers it: made where the door directory's path is too
// long for a socket address, a killed door's socket replaced, a live door's left alone, a
// directory planted by someone else refused, and nothing left once the door is done.

#include "platform/console/console_watch.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/console/watch_socket.h"
#include "platform/events.h"
#include "tests/support/platform_env.h"

namespace {

namespace fs = std::filesystem;

WatchedCall nobody_calling() {
    return {"NOBODY", 1, "12:00:00"};
}

class ConsoleWatch : public PlatformTest {
  protected:
    void TearDown() override {
        console_watch_close();
        PlatformTest::TearDown();
    }
    // Whether a watcher can reach node `node` now.
    static bool reachable(const std::string& node) {
        std::string why;
        const int directory = watch_open_directory(false, why);
        if (directory < 0) return false;
        sockaddr_un address{};
        unsigned length = 0;
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        const bool reached = watch_socket_address(directory, node, &address, length) &&
                             connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
        close(fd);
        close(directory);
        return reached;
    }
};

TEST_F(ConsoleWatch, IsOfferedInADirectoryWhosePathIsLongerThanASocketAddress) {
    const fs::path deep = fs::path(dir) / std::string(120, 'd') / std::string(120, 'e');
    fs::create_directories(deep);
    fs::current_path(deep);
    std::string why;
    ASSERT_TRUE(console_watch_offer(3, nobody_calling, why)) << why;
    EXPECT_TRUE(reachable("3"));
    struct stat info {};
    ASSERT_EQ(stat(WATCH_DIRECTORY, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    console_watch_close();
    EXPECT_FALSE(fs::exists(deep / WATCH_DIRECTORY));
}

// A socket at node `node`'s name, listening (a live door's) or not (a killed door's).
int plant_socket(const char* node, bool listening) {
    mkdir(WATCH_DIRECTORY, 0700);
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s/%s", WATCH_DIRECTORY, node);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
    if (listening) {
        listen(fd, 1);
        return fd;
    }
    close(fd);
    return 0;
}

TEST_F(ConsoleWatch, AKilledDoorsSocketIsReplacedAndALiveDoorsIsLeft) {
    ASSERT_EQ(plant_socket("1", false), 0);
    EXPECT_FALSE(reachable("1"));
    std::string why;
    ASSERT_TRUE(console_watch_offer(1, nobody_calling, why)) << why;
    EXPECT_TRUE(reachable("1"));
    console_watch_close();

    const int live = plant_socket("2", true);
    ASSERT_GE(live, 0);
    EXPECT_FALSE(console_watch_offer(2, nobody_calling, why));
    EXPECT_NE(why.find("another door serves this node number"), std::string::npos) << why;
    EXPECT_TRUE(reachable("2"));
    close(live);
}

TEST_F(ConsoleWatch, ADirectoryThatIsALinkOrNotADirectoryIsRefused) {
    fs::create_directory("elsewhere");
    for (const bool link : {true, false}) {
        if (link) {
            fs::create_directory_symlink("elsewhere", WATCH_DIRECTORY);
        } else {
            write_file(WATCH_DIRECTORY, "planted");
        }
        std::string why;
        EXPECT_FALSE(console_watch_offer(1, nobody_calling, why));
        EXPECT_NE(why.find(WATCH_DIRECTORY), std::string::npos) << why;
        EXPECT_TRUE(fs::is_empty("elsewhere"));
        fs::remove(WATCH_DIRECTORY);
    }
}

}  // namespace
