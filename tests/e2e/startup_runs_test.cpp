// Whole runs of the door program through its start-up: a missing control file, the "?" help, a
// missing drop file and a Local logon at a terminal, each leaving the terminal as it found it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/shell_quote.h"
#include "tests/support/test_paths.h"
#include "tests/support/whole_file.h"

namespace {

namespace fs = std::filesystem;

// The pauses of the door (2000 ms after a set-up error) pass fifty times faster.
const std::string DOOR_ENV = "TAMBLE_CLOCK_RATE=50 ";

// Runs the built door program whole, each test in a fresh directory of its own, and checks its
// exit status, what it prints and which files it leaves. A test first lays out control, drop and
// settings files, then starts the door in one of two ways: with its streams on plain files,
// waiting for it to end, or in a private tmux server, where keys are typed and the screen is
// polled. Both ways hand their results back through small files in the test's directory.
class StartupRun : public ::testing::Test {
  protected:
    void SetUp() override {
        char templ[] = "/tmp/tamble-startup-XXXXXX";
        // mkdtemp overwrites the six X's of its argument with a unique ending, so the template has
        // to be a writable array and not a string literal.
        dir_ = mkdtemp(templ);
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failed removal there instead of throwing out of
        // TearDown.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    // The bytes land as given, so each test picks DOS or Unix line ends itself. The temporary
    // stream closes at the end of the statement, which puts the file on disk before a door is
    // started.
    void write(const std::string& name, const std::string& contents) {
        std::ofstream(dir_ / name, std::ios::binary) << contents;
    }
    void copy_settings() {
        // copy_file without options throws when the target exists, so this can be called once per
        // directory.
        fs::copy_file(source_dir() / "data" / "TAMBLE.CFG", dir_ / "TAMBLE.CFG");
    }

    struct Result {
        int code = -1;
        std::string out, err;
    };
    // The door with its standard input and output on plain files: no terminal anywhere.
    Result run_without_terminal(const std::string& args) {
        // args goes in unquoted so that the shell splits it: "/N1 -h" becomes two arguments. A
        // door that hangs is stopped after 60 seconds, and rc.txt then holds timeout's own status,
        // 124.
        const std::string command = "cd " + shell_quote(dir_.string()) + " && " + DOOR_ENV +
                                    "timeout 60 " + shell_quote(tamble_program().string()) + " " +
                                    args + " </dev/null >out.txt 2>err.txt; echo $? >rc.txt";
        // This is the status of the closing echo, not of the door: a door that ends with 9 still
        // gives 0 here, and the 9 comes back through rc.txt.
        EXPECT_EQ(std::system(command.c_str()), 0);
        Result result;
        result.code = std::atoi(read_whole_file(dir_ / "rc.txt").c_str());
        result.out = read_whole_file(dir_ / "out.txt");
        result.err = read_whole_file(dir_ / "err.txt");
        return result;
    }

    fs::path dir_;
};

// A terminal of 80 x 25 in a private tmux server, running the door between two snapshots of
// the terminal's settings.
class TmuxTerminal {
  public:
    TmuxTerminal(const fs::path& dir, const std::string& args) : dir_(dir) {
        // The process id keeps test processes running side by side apart, the counter keeps the
        // terminals within one process apart. With a socket of its own, each server can be killed
        // without touching another.
        socket_ = "tamble-startup-" + std::to_string(getpid()) + "-" + std::to_string(++count_);
        // The inner sh writes its process id and then execs the door, which keeps that id, so
        // pid.txt names the door itself and not a shell around it. args stands inside single
        // quotes here and must not contain one. after.txt comes last, so its content means that
        // rc.txt is complete.
        const std::string inner = "stty -a >before.txt; sh -c 'echo $$ >pid.txt; exec " +
                                  tamble_program().string() + " " + args +
                                  "'; echo $? >rc.txt; stty -a >after.txt";
        // The text is quoted twice, once for sh -c and once for the command handed to tmux, so $$
        // and $? are expanded only by the shells inside the pane.
        const std::string command =
            "cd " + shell_quote(dir.string()) + " && " + DOOR_ENV + "sh -c " + shell_quote(inner);
        tmux("new-session -d -x 80 -y 25 -s door " + shell_quote(command));
    }
    // Ends a door that is still running when a failed ASSERT leaves the test early. The object is
    // local to the test body, so this happens before TearDown removes the directory.
    ~TmuxTerminal() { tmux("kill-server"); }

    std::string screen() {
        const fs::path file = dir_ / "pane.txt";
        tmux("capture-pane -p -t door >" + shell_quote(file.string()));
        return read_whole_file(file);
    }
    void keys(const std::string& tmux_keys) { tmux("send-keys -t door " + tmux_keys); }
    bool ended() const {
        return fs::exists(dir_ / "after.txt") && fs::file_size(dir_ / "after.txt") > 0;
    }
    int exit_code() const { return std::atoi(read_whole_file(dir_ / "rc.txt").c_str()); }
    bool terminal_restored() const {
        return read_whole_file(dir_ / "before.txt") == read_whole_file(dir_ / "after.txt");
    }
    // Waits, with a generous bound, until the screen shows the text or the door has ended.
    bool wait_for(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            if (screen().find(text) != std::string::npos) return true;
            if (ended()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool wait_for_end(std::chrono::seconds bound = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (!ended()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }
    void terminate_door() {
        const std::string pid = read_whole_file(dir_ / "pid.txt");
        if (!pid.empty()) std::system(("kill -TERM " + pid).c_str());
    }

  private:
    // rest is shell text and may carry a redirection, as in screen(). The empty configuration file
    // keeps the user's own tmux settings out of the run.
    void tmux(const std::string& rest) {
        const std::string command = "tmux -f /dev/null -L " + socket_ + " " + rest + " 2>/dev/null";
        std::system(command.c_str());
    }

    fs::path dir_;
    std::string socket_;
    static inline int count_ = 0;
};

TEST_F(StartupRun, MissingControlFileIsReportedAndEndsNonZero) {
    const Result result = run_without_terminal("/L");
    EXPECT_NE(result.code, 0);
    // Standard error is compared whole, so a second message would fail too. The path is expected
    // in full although the door is started from within that directory.
    EXPECT_EQ(result.err, "tamble: cannot read the control file " + (dir_ / "TAMBLE.CTL").string() +
                              ": No such file or directory\n");
    EXPECT_EQ(result.out, "");  // nothing of the local screen goes to a non-terminal
}

// The score bulletins on demand, from the door directory's score files, without TAMBLE.CTL.
TEST_F(StartupRun, BulletinsOnDemand) {
    write("TOP10.DAT", "Ada Lovelace\r\n1250\r\n");
    // The directory has to exist beforehand: the "nowhere" case below shows that the door does not
    // create it.
    fs::create_directory(dir_ / "web");
    const Result written = run_without_terminal("--bulletins web");
    EXPECT_EQ(written.code, 0) << written.err;
    EXPECT_EQ(written.out, "tamble: score bulletins written in " + (dir_ / "web").string() + "\n");
    EXPECT_EQ(written.err, "");
    // The three BUSTERS files are expected although only TOP10.DAT was written, so an absent score
    // file still gives its bulletins.
    for (const char* name :
         {"TOP10.ANS", "TOP10.ASC", "TOP10.HTM", "BUSTERS.ANS", "BUSTERS.ASC", "BUSTERS.HTM"}) {
        EXPECT_TRUE(fs::exists(dir_ / "web" / name)) << name;
    }
    EXPECT_NE(read_whole_file(dir_ / "web" / "TOP10.ASC").find("Ada Lovelace"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "TAMBLE.LOG"));
    struct Case {
        const char* args;
        int code;
        const char* err;
    };
    const Case failures[] = {
        {"--bulletins", 64, "tamble: --bulletins needs the directory to write them in\n"},
        {"--bulletins nowhere", 2, "/nowhere/TOP10.ANS: No such file or directory\n"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.args);
        const Result result = run_without_terminal(c.args);
        EXPECT_EQ(result.code, c.code);
        // Only the ending is compared, which leaves open the part of the path that changes with
        // each run.
        EXPECT_TRUE(result.err.ends_with(c.err)) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(StartupRun, HelpRequestEndsWithoutTheDropFile) {
    write("TAMBLE.CTL", "BBSTYPE DOORSYS\r\n");  // and no DOOR.SYS
    // The quotes keep the shell from matching ? against one-letter file names. The same directory
    // without a help switch ends with status 9 in the next test, so help is answered before the
    // missing drop file matters.
    for (const char* help : {"'?'", "/?"}) {
        const Result result = run_without_terminal(help);
        EXPECT_EQ(result.code, 0) << help;
        EXPECT_EQ(result.err, "") << help;
    }
}

TEST_F(StartupRun, MissingDropFileEndsNonZeroSayingWhereItLooked) {
    write("TAMBLE.CTL", "BBSTYPE DOORSYS\r\n");
    const Result result = run_without_terminal("/N1");
    EXPECT_EQ(result.code, 9);
    EXPECT_EQ(result.err, "tamble: cannot read the drop file " + (dir_ / "DOOR.SYS").string() +
                              ": No such file or directory\n");
}

// The switches a Linux sysop tries first: answered on the standard streams, with no file read
// and no line opened, even in a door directory whose drop file would start a real call.
TEST_F(StartupRun, LinuxSwitchesAnswerWithoutStartingACall) {
    write("TAMBLE.CTL", "BBSTYPE DOORSYS\r\n");
    write("DOOR.SYS", "COM1:\r\n19200\r\n");
    struct Case {
        const char* args;
        int code;
        const char* out_start;
        const char* err;
    };
    const Case cases[] = {
        {"--help", 0, "Usage: tamble [/Ppath | /Dfile | -D file] [/Nnode]", ""},
        {"/N1 -h", 0, "Usage: tamble [/Ppath | /Dfile | -D file] [/Nnode]", ""},
        {"--version", 0, "tamble 1.7\n", ""},
        {"--watch", 0, "No node serves a call in this directory.\n", ""},
        {"--nodes", 0, "", ""},
        {"--watch x", 64, "", "tamble: --watch takes a node number (1 to 65535), not x\n"},
        {"/N1 --frobnicate", 64, "",
         "tamble: unknown switch --frobnicate (tamble --help lists the switches)\n"},
        // -D takes the next word as the drop file's path, whatever it starts with.
        {"-D -x.sys --frobnicate", 64, "",
         "tamble: unknown switch --frobnicate (tamble --help lists the switches)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result result = run_without_terminal(c.args);
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.out.rfind(c.out_start, 0), 0u) << result.out;
        EXPECT_EQ(result.err, c.err);
        EXPECT_FALSE(fs::exists(dir_ / "TAMBLE.LOG"));
    }
    const Result help = run_without_terminal("--help");
    for (const char* mentioned : {"/Ppath", "/Nnode", "TAMBLE_COM1", "TAMBLE_CONSOLE", "SYSOP.md",
                                  "--watch NODE", "--nodes"})
        EXPECT_NE(help.out.find(mentioned), std::string::npos) << mentioned;
}

TEST_F(StartupRun, TheHotKeysWithoutATerminalArePlainText) {
    write("TAMBLE.CTL", "BBSTYPE DOORSYS\r\n");
    const Result result = run_without_terminal("'?'");
    EXPECT_EQ(result.code, 0);
    // The exact comparison also rules out colour and cursor sequences.
    EXPECT_EQ(result.out,
              "Linkwright Hot-Key Help Info\n\nUP-ARR: Time limit + 2\nDN-ARR: Time limit - 2\n"
              "ALT-C:  Forced Chat\nALT-D:  Drop To Dos\nALT-H:  Help\nALT-I:  System Info\n");
}

TEST_F(StartupRun, MissingControlFileAtATerminal) {
    TmuxTerminal terminal(dir_, "/L");
    ASSERT_TRUE(terminal.wait_for_end());
    EXPECT_NE(terminal.exit_code(), 0);
    EXPECT_TRUE(terminal.terminal_restored());
}

TEST_F(StartupRun, HelpAtATerminal) {
    write("TAMBLE.CTL", "BBSTYPE DOORSYS\r\n");
    TmuxTerminal terminal(dir_, "/?");
    ASSERT_TRUE(terminal.wait_for("Linkwright Hot-Key Help Info")) << terminal.screen();
    // The box's last line may reach the pane after its title.
    EXPECT_TRUE(terminal.wait_for("ALT-I:  System Info")) << terminal.screen();
    terminal.keys("Enter");  // the help waits for the sysop's key
    ASSERT_TRUE(terminal.wait_for_end());
    EXPECT_EQ(terminal.exit_code(), 0);
    EXPECT_TRUE(terminal.terminal_restored());
}

TEST_F(StartupRun, LocalLogonAtATerminalAsksTheNameAndPlays) {
    write("TAMBLE.CTL", "BBSTYPE LOCAL\r\nSYSOPFIRST Ann\r\nSYSOPLAST Sysop\r\n");
    copy_settings();
    TmuxTerminal terminal(dir_, "/L");
    ASSERT_TRUE(terminal.wait_for("Please enter your name below (or leave blank for Ann Sysop):"))
        << terminal.screen();
    terminal.keys("'bob smith' Enter");
    EXPECT_TRUE(terminal.wait_for("Would you like Instructions?"));
    EXPECT_TRUE(terminal.wait_for("BOB SMITH")) << terminal.screen();  // the status line
    terminal.terminate_door();
    ASSERT_TRUE(terminal.wait_for_end());
    EXPECT_EQ(terminal.exit_code(), 0);
    EXPECT_TRUE(terminal.terminal_restored());
}

TEST_F(StartupRun, DropFileMarkedLocalPlaysOnTheTerminal) {
    // Linux BBS software writes COM0 and speed 0 for a door on standard input/output.
    write("TAMBLE.CTL", "BBSTYPE DOORSYS\n");
    std::string door_sys;
    // Lines not named here hold "0", the speed among them, so COM0: with speed 0 marks the call as
    // local without /L.
    for (int line = 1; line <= 20; ++line) {
        door_sys += line == 1    ? "COM0:"
                    : line == 10 ? "mary ann lee"
                    : line == 19 ? "30"
                    : line == 20 ? "GR"
                                 : "0";
        door_sys += "\n";
    }
    // The small letters are deliberate in effect: on a case-sensitive file system the door must
    // find its drop file under this spelling as well as DOOR.SYS.
    write("door.sys", door_sys);
    copy_settings();
    TmuxTerminal terminal(dir_, "/N1");
    ASSERT_TRUE(terminal.wait_for("Would you like Instructions?"));
    terminal.terminate_door();
    ASSERT_TRUE(terminal.wait_for_end());
    EXPECT_EQ(terminal.exit_code(), 0);
    EXPECT_TRUE(terminal.terminal_restored());
}

TEST_F(StartupRun, RemoteCallerOnTheTerminalNeverSeesTheLocalScreen) {
    // The caller's line is standard input/output (TAMBLE_COM1 unset), here the tmux terminal:
    // the console must stay off it, before the port is opened and after.
    write("TAMBLE.CTL", "BBSTYPE DOORSYS\r\n");
    std::string door_sys;
    for (int line = 1; line <= 20; ++line) {
        door_sys += line == 1    ? "COM1:"
                    : line == 5  ? "38400"
                    : line == 10 ? "mary ann lee"
                    : line == 19 ? "30"
                    : line == 20 ? "GR"
                                 : "0";
        door_sys += "\r\n";
    }
    write("DOOR.SYS", door_sys);
    copy_settings();
    TmuxTerminal terminal(dir_, "/N1");
    ASSERT_TRUE(terminal.wait_for("Would you like Instructions?")) << terminal.screen();
    // One snapshot serves all the checks. Finding the title block in it proves that the screen was
    // not empty, which gives the three absences below their meaning.
    const std::string seen = terminal.screen();
    EXPECT_NE(seen.find("minutes for this call."), std::string::npos) << seen;  // the title block
    EXPECT_EQ(seen.find("Opening \"DOOR.SYS\"."), std::string::npos) << seen;
    EXPECT_EQ(seen.find("Current System Information"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("- Node 1"), std::string::npos) << seen;  // the status line
    terminal.terminate_door();
    ASSERT_TRUE(terminal.wait_for_end());
    EXPECT_EQ(terminal.exit_code(), 0);
    EXPECT_TRUE(terminal.terminal_restored());
}

}  // namespace
