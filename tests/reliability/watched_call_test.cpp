// `tamble --watch` against a call in progress, through the real programs: the watcher shows the
// call's screen and its keys are the sysop's; it detaches, comes again, dies, and the caller's
// bytes are those of a call nobody watched; another user is refused; the shell it runs is its own.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "door/exit_codes.h"
#include "tests/reliability/child_process.h"
#include "tests/reliability/door_process.h"
#include "tests/reliability/process_listing.h"
#include "tests/reliability/watcher_process.h"
#include "tests/support/test_paths.h"

namespace {

constexpr const char* DETACH = "\x1d";
constexpr const char* MENU_PROMPT = "]uit: ";

DoorOptions watched_call(int clock_rate = 50) {
    DoorOptions options;
    options.console_setting = "auto";
    options.clock_rate = clock_rate;
    return options;
}

// The door of a remote call at its main menu.
void reach_menu(DoorProcess& door) {
    ASSERT_TRUE(door.wait_for("Instructions? (y/N): ")) << door.output();
    door.type("n");
    ASSERT_TRUE(door.wait_for(MENU_PROMPT)) << door.output();
}

// `tamble --nodes` in the door directory: one line per node.
std::string nodes_list(const DoorDirectory& dir, DoorProcess& door) {
    WatcherProcess lister(dir, {"--nodes"});
    EXPECT_EQ(lister.wait_exit(&door), 0);
    return lister.output();
}

// The words of a row: runs of letters, digits and '$' of three or more.
std::vector<std::string> words_of(const std::string& row) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : row + " ") {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '$') {
            word += c;
            continue;
        }
        if (word.size() >= 3) words.push_back(word);
        word.clear();
    }
    return words;
}

int minutes_left(const DoorDirectory& dir, DoorProcess& door) {
    const std::string line = nodes_list(dir, door);
    const std::size_t first = line.find('\t'), second = line.find('\t', first + 1);
    if (first == std::string::npos || second == std::string::npos) return -1;
    return std::stoi(line.substr(second + 1));
}

TEST(WatchedCall, ShowsTheCallsScreenAndTheWatchersKeysAreTheSysops) {
    DoorDirectory dir;
    dir.remote_setup();
    // The real clock: the minutes left move only through the sysop's arrows while it runs.
    DoorProcess door(dir, watched_call(1));
    reach_menu(door);
    EXPECT_EQ(nodes_list(dir, door).substr(0, 14), "1\tJOHN SMITH\t6");

    WatcherProcess watcher(dir, {"--watch", "1"});
    ASSERT_TRUE(watcher.wait_for_screen("Ctrl-] detaches", &door)) << watcher.screen();
    ASSERT_TRUE(watcher.wait_for_screen("uit:", &door)) << watcher.screen();
    // Every word of the text area where the caller's terminal shows it.
    const std::vector<std::string> caller = caller_view(door.output());
    std::size_t words = 0;
    for (int row = 1; row <= 24; ++row) {
        for (const std::string& word : words_of(watcher.row(row))) {
            ++words;
            EXPECT_NE(caller[static_cast<std::size_t>(row - 1)].find(word), std::string::npos)
                << word << " on row " << row;
        }
    }
    EXPECT_GT(words, 20u) << watcher.screen();
    // Once the note has gone, the status line: the caller's name and the node. The row is drawn
    // from the left, so the wait is for its last word, lest a busy machine show it half drawn.
    ASSERT_TRUE(watcher.wait_for_screen("- Node 1", &door)) << watcher.screen();
    EXPECT_NE(watcher.row(25).find("JOHN SMITH"), std::string::npos) << watcher.row(25);

    // The arrows give and take the caller's time.
    const int before = minutes_left(dir, door);
    watcher.type("\x1b[A\x1b[A\x1b[A\x1b[B");
    // Net four minutes more (three, should a minute of the call pass meanwhile).
    ASSERT_TRUE(watcher.wait_until(
        [&] {
            const int now = minutes_left(dir, door);
            return now == before + 4 || now == before + 3;
        },
        &door));

    // Chat: what the sysop types reaches the caller; Esc ends it.
    watcher.type(
        "\x1b"
        "c");
    ASSERT_TRUE(door.wait_for("Chat mode enabled. ESC exits.")) << door.output();
    watcher.type("hello from the sysop");
    ASSERT_TRUE(door.wait_for("hello from the sysop")) << door.output();
    watcher.type("\x1b");
    // Chat echoes the Esc that ends it.
    ASSERT_TRUE(door.wait_for("\x1b")) << door.output();
    // The help box: on the watcher's screen alone, the caller told to stand by.
    watcher.type(
        "\x1b"
        "h");
    ASSERT_TRUE(door.wait_for("Sysop using system, please stand-by....")) << door.output();
    ASSERT_TRUE(watcher.wait_for_screen("Hot-Key Help Info", &door)) << watcher.screen();
    EXPECT_EQ(door.output().find("Hot-Key Help Info"), std::string::npos);
    watcher.type(" ");
    // System information, on the watcher's screen alone.
    watcher.type(
        "\x1b"
        "i");
    ASSERT_TRUE(watcher.wait_for_screen("Com Port", &door)) << watcher.screen();
    EXPECT_EQ(door.output().find("Com Port"), std::string::npos);

    // Detached, the call goes on, and the watcher can come again.
    watcher.type(DETACH);
    EXPECT_EQ(watcher.wait_exit(&door), 0);
    EXPECT_NE(watcher.output().find("detached from node 1; the call goes on"), std::string::npos);
    door.type("x");
    ASSERT_TRUE(door.wait_for(MENU_PROMPT)) << door.output();
    WatcherProcess again(dir, {"--watch", "1"});
    ASSERT_TRUE(again.wait_for_screen("Ctrl-] detaches", &door)) << again.screen();

    // One watcher has the keys; a second is told who.
    WatcherProcess second(dir, {"--watch", "1"});
    EXPECT_EQ(second.wait_exit(&door), EXIT_WATCH_FAILED);
    EXPECT_NE(second.output().find("watched already by root (process " +
                                   std::to_string(again.pid()) + ")"),
              std::string::npos)
        << second.output();

    // A watcher killed mid-call, even with the help box open, changes nothing for the caller,
    // and the node is free again.
    again.type(
        "\x1b"
        "h");
    ASSERT_TRUE(again.wait_for_screen("Hot-Key Help Info", &door)) << again.screen();
    again.kill_hard();
    door.type("x");
    ASSERT_TRUE(door.wait_for(MENU_PROMPT)) << door.output();
    WatcherProcess third(dir, {"--watch", "1"});
    ASSERT_TRUE(third.wait_for_screen("Ctrl-] detaches", &door)) << third.screen();

    // The call's end ends the watch, and the socket goes with the door.
    door.hang_up();
    EXPECT_EQ(door.wait_exit(), 0);
    EXPECT_EQ(third.wait_exit(), 0);
    EXPECT_NE(third.output().find("the call on node 1 has ended"), std::string::npos);
    EXPECT_FALSE(dir.exists(".tamble-watch"));
}

// The same call, watched in every way a watcher can come and go, and never watched.
std::string caller_bytes(bool watched) {
    DoorDirectory dir;
    dir.remote_setup();
    DoorProcess door(dir, watched_call());
    EXPECT_TRUE(door.wait_for("Instructions? (y/N): ")) << door.output();
    std::unique_ptr<WatcherProcess> staying;
    if (watched) {
        WatcherProcess detaching(dir, {"--watch", "1"});
        EXPECT_TRUE(detaching.wait_for_screen("Ctrl-] detaches", &door));
        detaching.type(DETACH);
        EXPECT_EQ(detaching.wait_exit(&door), 0);
    }
    door.type("n");
    EXPECT_TRUE(door.wait_for(MENU_PROMPT)) << door.output();
    if (watched) {
        WatcherProcess killed(dir, {"--watch", "1"});
        EXPECT_TRUE(killed.wait_for_screen("Ctrl-] detaches", &door));
        killed.kill_hard();
    }
    door.type("x");
    EXPECT_TRUE(door.wait_for(MENU_PROMPT)) << door.output();
    if (watched) {
        staying = std::make_unique<WatcherProcess>(dir, std::vector<std::string>{"--watch", "1"});
        EXPECT_TRUE(staying->wait_for_screen("Ctrl-] detaches", &door));
    }
    door.type("x");
    EXPECT_TRUE(door.wait_for(MENU_PROMPT)) << door.output();
    door.hang_up();
    EXPECT_EQ(door.wait_exit(), 0);
    return door.output();
}

TEST(WatchedCall, TheCallersBytesAreThoseOfACallNobodyWatched) {
    EXPECT_EQ(caller_bytes(true), caller_bytes(false));
}

TEST(WatchedCall, AnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "running a watcher as another user needs the tests as root";
    DoorDirectory dir;
    dir.remote_setup();
    DoorProcess door(dir, watched_call());
    reach_menu(door);
    // The nodes' directory keeps every other user out.
    WatcherProcess outsider(dir, {"--watch", "1"}, {}, NOBODY);
    EXPECT_EQ(outsider.wait_exit(&door), EXIT_WATCH_FAILED);
    EXPECT_NE(
        outsider.output().find("cannot watch node 1: cannot open .tamble-watch: Permission denied"),
        std::string::npos)
        << outsider.output();
    // Opened to everyone by mistake, the door itself still asks who is there.
    chmod(dir.file(".tamble-watch").c_str(), 0755);
    chmod(dir.file(".tamble-watch/1").c_str(), 0777);
    const std::string socket_path = dir.file(".tamble-watch/1");
    const int answer = run_in_child(
        [&] {
            const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 2;
            if (send(fd, "A", 1, 0) != 1) return 3;
            char reply[256] = {};
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, 30000) <= 0 || recv(fd, reply, sizeof reply, 0) <= 0) return 4;
            return reply[0] == 'R' ? 0 : 5;
        },
        ChildLimits{0, true});
    EXPECT_EQ(answer, 0);
    WatcherProcess listing(dir, {"--nodes"}, {}, NOBODY);
    EXPECT_EQ(listing.wait_exit(&door), 0);
    EXPECT_EQ(listing.output(), "");
    door.type("x");
    EXPECT_TRUE(door.wait_for(MENU_PROMPT)) << door.output();
}

// The door never starts a shell for a remote call: the watcher does, as its own child, on its
// own terminal, with none of the door's descriptors.
TEST(WatchedCall, TheShellIsTheWatchersChildOnTheWatchersTerminal) {
    DoorDirectory dir;
    dir.remote_setup();
    DoorOptions options = watched_call();
    options.env = {"COMSPEC=/bin/cat"};
    DoorProcess door(dir, options);
    reach_menu(door);
    WatcherProcess watcher(dir, {"--watch", "1"}, {"COMSPEC=/bin/cat"});
    ASSERT_TRUE(watcher.wait_for_screen("Ctrl-] detaches", &door)) << watcher.screen();
    watcher.type(
        "\x1b"
        "d");
    ASSERT_TRUE(door.wait_for("Sysop dropping to Dos, please stand-by....")) << door.output();
    std::vector<pid_t> shells;
    ASSERT_TRUE(watcher.wait_until(
        [&] {
            shells = children_running(watcher.pid(), "cat");
            return !shells.empty();
        },
        &door));
    EXPECT_TRUE(children_running(door.pid(), "cat").empty());
    const std::map<int, std::string> terminal_only = {
        {0, watcher.pty()}, {1, watcher.pty()}, {2, watcher.pty()}};
    EXPECT_EQ(descriptors_of(shells.front()), terminal_only);
    watcher.type("\x04");  // the shell ends; the door goes on
    ASSERT_TRUE(
        watcher.wait_until([&] { return children_running(watcher.pid(), "cat").empty(); }, &door));
    bool menu_again = false;
    for (int attempt = 0; attempt < 15 && !menu_again && door.running(); ++attempt) {
        door.type("x");
        menu_again = door.wait_for(MENU_PROMPT, 2s);
    }
    EXPECT_TRUE(menu_again) << door.output();
    watcher.type(DETACH);
    EXPECT_EQ(watcher.wait_exit(&door), 0);
}

TEST(WatchedCall, NoNodeToWatchIsSaid) {
    DoorDirectory dir;
    WatcherProcess listing(dir, {"--watch"});
    EXPECT_EQ(listing.wait_exit(), 0);
    EXPECT_NE(listing.output().find("No node serves a call in this directory."), std::string::npos);
    WatcherProcess missing(dir, {"--watch", "3"});
    EXPECT_EQ(missing.wait_exit(), EXIT_WATCH_FAILED);
    EXPECT_NE(missing.output().find("cannot watch node 3"), std::string::npos) << missing.output();
}

}  // namespace
