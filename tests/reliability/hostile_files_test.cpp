// A FIFO, a symlink to /dev/zero, a directory and a sparse file larger than any real one in the
// place of each file the door reads: the door never waits on the thing nor fills its memory from
// it. A screen file is reported missing and the session goes on; a game file ends the door with
// access denied (a disk read error when too large); the control file and the drop file end it
// with their own messages. Standard error names the file, the operation and the reason.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "door/exit_codes.h"
#include "game/game_file_format.h"
#include "tests/reliability/scripted_caller.h"

namespace {

enum class Kind { fifo, dev_zero, directory, huge };
struct Stand {
    const char* name;
    Kind kind;
    const char* operation;
    const char* reason;  // how the reason on standard error begins
    int game_file_exit;
};
const Stand STANDS[] = {
    {"FIFO", Kind::fifo, "open", "not a regular file but a FIFO", 5},
    {"/dev/zero", Kind::dev_zero, "open", "not a regular file but a character device", 5},
    {"directory", Kind::directory, "open", "not a regular file but a directory", 5},
    {"a sparse gigabyte", Kind::huge, "read", "larger than ", 100},
};

void put_in_place(const DoorDirectory& dir, const std::string& name, Kind kind) {
    const std::string path = dir.file(name);
    std::filesystem::remove(path);
    switch (kind) {
        case Kind::fifo:
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);  // nobody ever writes to it
            break;
        case Kind::dev_zero:
            ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
            break;
        case Kind::directory:
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
            break;
        case Kind::huge:
            dir.write(name, "");
            ASSERT_EQ(truncate(path.c_str(), 1 << 30), 0);
            break;
    }
}

// A door directory for a remote caller in the current month, whose standard error is kept in a
// file beside it, so that the door's own file names never meet it.
class HostileDoor {
  public:
    HostileDoor() {
        dir.write("TAMBLE.CFG", settings_file(500, 30));
        dir.write("TAMBLE.TIM", "3\r\n");
        dir.write("TAMBLE.USR", format_players(default_players()));
        dir.write("TOP10.DAT", format_top_ten(default_top_ten()));
        dir.write("TAMBLE.WIN", format_winners(default_winners(" N/A")));
        dir.remote_setup();
    }
    ~HostileDoor() { std::filesystem::remove(error_file_); }
    DoorOptions options() const {
        DoorOptions options;
        options.error_file = error_file_;
        return options;
    }
    std::string error_text() const {
        std::ifstream in(error_file_);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // What standard error says of a file; the control file and the drop file say what they are.
    std::string report(const std::string& name, const Stand& stand,
                       const std::string& what = "") const {
        const std::string operation = what.empty() ? stand.operation : "read " + what;
        return "tamble: cannot " + operation + " " + dir.path() + "/" + name + ": " + stand.reason;
    }
    DoorDirectory dir;

  private:
    std::string error_file_ = dir.path() + ".stderr";
};

const char* const SCREEN_FILES[] = {"TBLOGO.ANS",  "TAMBLE1.DOC", "TAMBLE2.DOC",
                                    "TBBOARD.ANS", "TBBONUS.ANS", "TAMBHIGH.ANS"};

TEST(HostileFiles, AScreenFileThatIsNoFileIsReportedMissingAndTheSessionGoesOn) {
    long quiet_peak = 0;
    HostileDoor quiet;
    {
        DoorProcess door(quiet.dir, quiet.options());
        ScriptedCaller caller(door, {});
        ASSERT_TRUE(caller.play_until(Wait::menu));
        door.hang_up();
        EXPECT_EQ(door.wait_exit(), 0);
        quiet_peak = door.peak_rss_kib();
    }
    for (const Stand& stand : STANDS) {
        SCOPED_TRACE(stand.name);
        HostileDoor hostile;
        for (const char* name : SCREEN_FILES)
            put_in_place(hostile.dir, name, stand.kind);
        DoorProcess door(hostile.dir, hostile.options());
        ScriptedCaller caller(door, {.instructions = true, .until_bonus = true});
        caller.play_to_end();
        EXPECT_EQ(door.wait_exit(), 0);
        EXPECT_TRUE(caller.plan().bonus_seen);
        const std::string errors = hostile.error_text();
        for (const char* name : SCREEN_FILES) {
            const std::string missing =
                "File " + std::string(name) + " missing - please inform sysop";
            EXPECT_NE(door.output().find(missing), std::string::npos) << name;
            EXPECT_NE(errors.find(hostile.report(name, stand)), std::string::npos)
                << name << errors;
        }
        EXPECT_NE(door.output().find("Returning To BBS"), std::string::npos);
        EXPECT_LT(door.peak_rss_kib(), quiet_peak + 16 * 1024) << "quiet door " << quiet_peak;
    }
}

TEST(HostileFiles, AGameFileThatIsNoFileOrTooLargeEndsTheDoorWithItsDosError) {
    for (const Stand& stand : STANDS) {
        for (const char* name :
             {"TAMBLE.CFG", "TAMBLE.TIM", "TAMBLE.USR", "TOP10.DAT", "TAMBLE.WIN"}) {
            SCOPED_TRACE(std::string(stand.name) + " as " + name);
            HostileDoor hostile;
            put_in_place(hostile.dir, name, stand.kind);
            DoorProcess door(hostile.dir, hostile.options());
            EXPECT_EQ(door.wait_exit(30s), stand.game_file_exit);
            const std::string report = hostile.report(name, stand);
            const std::string errors = hostile.error_text();
            EXPECT_NE(errors.find(report), std::string::npos) << errors;
            const std::string log = hostile.dir.read("TAMBLE.LOG");
            EXPECT_NE(log.find("ERROR: " + report.substr(report.find("cannot"))), std::string::npos)
                << log;
        }
    }
}

TEST(HostileFiles, AControlOrDropFileThatIsNoFileEndsTheDoorWithItsMessage) {
    struct Row {
        const char* file;
        const char* what;
        int exit_code;
    };
    const Row rows[] = {
        {"TAMBLE.CTL", "the control file", EXIT_CONTROL_FILE_MISSING},
        {"DOOR.SYS", "the drop file", EXIT_DROP_FILE_MISSING},
    };
    for (const Stand& stand : STANDS) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(stand.name) + " as " + row.file);
            HostileDoor hostile;
            put_in_place(hostile.dir, row.file, stand.kind);
            DoorProcess door(hostile.dir, hostile.options());
            EXPECT_EQ(door.wait_exit(30s), row.exit_code);
            const std::string errors = hostile.error_text();
            EXPECT_NE(errors.find(hostile.report(row.file, stand, row.what)), std::string::npos)
                << errors;
        }
    }
}

// The other ways a game file fails say the same on standard error: what, how and why.
TEST(HostileFiles, AGameFileFailureSaysWhatFailedBesideItsExitCode) {
    struct Row {
        const char* name;
        const char* file;
        std::string contents;
        bool read_only;
        int exit_code;
        const char* report;
    };
    const Row rows[] = {
        {"a malformed number", "TAMBLE.CFG", "12x\r\n", false, 106,
         "read %s: invalid numeric format"},
        {"a new month over a read-only month file", "TAMBLE.TIM", "2\r\n", true, 5,
         "write %s: Permission denied"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HostileDoor hostile;
        hostile.dir.write(row.file, row.contents);
        DoorOptions options = hostile.options();
        options.unprivileged = row.read_only;
        if (row.read_only) chmod(hostile.dir.file(row.file).c_str(), 0444);
        DoorProcess door(hostile.dir, options);
        EXPECT_EQ(door.wait_exit(30s), row.exit_code);
        std::string report = std::string("tamble: cannot ") + row.report;
        report.replace(report.find("%s"), 2, hostile.dir.file(row.file));
        EXPECT_NE(hostile.error_text().find(report), std::string::npos) << hostile.error_text();
    }
}

}  // namespace
