// The sysop's log shared by every node: lines appended at once by many processes arrive whole,
// none lost or mixed; a log that cannot be written is said once and nothing else happens.

#include "platform/dos/log_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/platform_env.h"

namespace {

class LogFileTest : public PlatformTest {};

// The node and line numbers make each line unique, and the filler letter differs by node: 150
// times 'a' for node 0, up to 'h' for node 7.
std::string node_line(int node, int n) {
    // Long enough that a torn or interleaved write would show.
    return "node " + std::to_string(node) + " line " + std::to_string(n) + " " +
           std::string(150, static_cast<char>('a' + node));
}

TEST_F(LogFileTest, ManyNodesAppendingAtOnceLeaveEveryLineWhole) {
    constexpr int NODES = 8;
    constexpr int LINES = 400;
    // Set before the forks, so each child inherits the same log name.
    log_file_set("TAMBLE.LOG");
    std::vector<pid_t> children;
    for (int node = 0; node < NODES; ++node) {
        const pid_t child = fork();
        if (child == 0) {
            for (int n = 0; n < LINES; ++n)
                log_file_append(node_line(node, n));
            // Leaves without running the parent's exit handlers or the fixture's teardown, which
            // belong to the parent process.
            _exit(0);
        }
        children.push_back(child);
    }
    // The log is read only after all the writers have ended.
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::ifstream in(dir + "/TAMBLE.LOG");
    // A set, because the order in which lines of different nodes arrive is not fixed.
    std::set<std::string> seen;
    for (std::string line; std::getline(in, line);)
        seen.insert(line);
    std::set<std::string> expected;
    for (int node = 0; node < NODES; ++node)
        for (int n = 0; n < LINES; ++n)
            expected.insert(node_line(node, n));
    // A lost line would be missing from seen, and a torn or mixed one would appear there as an
    // extra entry.
    EXPECT_EQ(seen, expected);
}

TEST_F(LogFileTest, ControlCharactersCannotStartALineOrReachTheSysopsTerminal) {
    log_file_set("TAMBLE.LOG");
    log_file_append("caller JOHN\r\nFAKE LINE\x1b[2J");
    // 8-bit controls (CSI, NEL), their UTF-8 forms and every other byte above ASCII.
    log_file_append(
        "caller \x9b"
        "2J\x85X \xc2\x9b"
        "2J \x7f\xff Jos\x82");
    EXPECT_EQ(read_file("TAMBLE.LOG"), "caller JOHN..FAKE LINE.[2J\ncaller .2J.X ..2J .. Jos.\n");
}

TEST_F(LogFileTest, ALogThatCannotBeWrittenIsSaidOnceAndTheRunGoesOn) {
    // The directory does not exist, so opening the log fails.
    log_file_set("NO-SUCH-DIR/TAMBLE.LOG");
    testing::internal::CaptureStderr();
    log_file_append("one");
    log_file_append("two");
    const std::string said = testing::internal::GetCapturedStderr();
    // Position 0 means the message comes first in the output; the text after "No such file" is
    // left open.
    EXPECT_EQ(said.find("tamble: cannot write the log NO-SUCH-DIR/TAMBLE.LOG: No such file"), 0u)
        << said;
    // One newline after two failed appends shows that the second one stayed silent.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
}

TEST_F(LogFileTest, OffWritesNothing) {
    log_file_set("");
    log_file_append("anything");
    EXPECT_FALSE(std::filesystem::exists(dir + "/TAMBLE.LOG"));
}

}  // namespace
