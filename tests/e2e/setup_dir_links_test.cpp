// tamble-setup-dir run by root into a directory that another user may write: what that user
// planted under the files' names (a link to a file of root's, a link to a directory) is replaced,
// never written through or moved into, and no temporary file stays behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/shell_quote.h"
#include "tests/support/test_paths.h"
#include "tests/support/whole_file.h"

namespace {

namespace fs = std::filesystem;

// Used as both the user and the group id of the planting process.
constexpr uid_t NOBODY = 65534;

// A sorted set makes the comparison independent of directory order, and links are listed under
// their own names.
std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(SetupDirLinks, LinksPlantedUnderTheFilesNamesAreReplacedNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to plant links as a second user (nobody)";
    char scratch_template[] = "/tmp/tamble-setup-dir-XXXXXX";
    // mkdtemp writes the final name into the template, so the path can be built only afterwards.
    ASSERT_NE(mkdtemp(scratch_template), nullptr);
    const fs::path scratch = scratch_template;
    // mkdtemp creates the directory with mode 0700; without this, nobody could not reach the door
    // directory inside it.
    chmod(scratch.c_str(), 0755);
    // The installed layout the script finds its shipped files in.
    fs::create_directories(scratch / "games");
    fs::create_directories(scratch / "share/games/tamble");
    fs::copy_file(source_dir() / "packaging/tamble-setup-dir", scratch / "games/tamble-setup-dir");
    for (const char* name : {"TBLOGO.ANS", "TBBOARD.ANS", "TAMBLE1.DOC"})
        fs::copy_file(source_dir() / "data" / name, scratch / "share/games/tamble" / name);
    const fs::path door = scratch / "door";
    fs::create_directory(door);
    // Set by chmod because the mode given at creation is cut by the umask.
    chmod(door.c_str(), 0777);
    const fs::path victim = scratch / "victim";
    // With mode 0600 only root can change this file, so altered contents would mean that the
    // script wrote through the link.
    const int fd = open(victim.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(write(fd, "root's own", 10), 10);
    close(fd);
    const fs::path elsewhere = scratch / "elsewhere";
    fs::create_directory(elsewhere);
    chmod(elsewhere.c_str(), 0777);

    // Dropping root cannot be undone, so a child does it and the parent stays root to run the
    // script.
    const pid_t planter = fork();
    if (planter == 0) {
        // The group goes first: after setuid the process may no longer change it. _exit keeps the
        // child from running the test program's exit handlers.
        if (setgid(NOBODY) != 0 || setuid(NOBODY) != 0) _exit(126);
        // One link leads to a file and one to a directory; TAMBLE1.DOC is left unplanted as the
        // ordinary case.
        const bool planted = symlink(victim.c_str(), (door / "TBLOGO.ANS").c_str()) == 0 &&
                             symlink(elsewhere.c_str(), (door / "TBBOARD.ANS").c_str()) == 0;
        _exit(planted ? 0 : 1);
    }
    int status = 0;
    waitpid(planter, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "nobody could not plant";

    const std::string command = "sh " + shell_quote((scratch / "games/tamble-setup-dir").string()) +
                                " -f " + shell_quote(door.string()) + " >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);

    EXPECT_EQ(read_whole_file(victim), "root's own");
    // A plain move onto the directory link would have put the file in here.
    EXPECT_TRUE(entries(elsewhere).empty());
    for (const char* name : {"TBLOGO.ANS", "TBBOARD.ANS", "TAMBLE1.DOC"}) {
        SCOPED_TRACE(name);
        // Needed beside the contents check, since reading through a link would show matching
        // contents too.
        EXPECT_FALSE(fs::is_symlink(door / name));
        EXPECT_EQ(read_whole_file(door / name), read_whole_file(source_dir() / "data" / name));
    }
    // The exact set also shows that no temporary file was left.
    EXPECT_EQ(entries(door), (std::set<std::string>{"TAMBLE1.DOC", "TBBOARD.ANS", "TBLOGO.ANS"}));
    fs::remove_all(scratch);
}

}  // namespace
