// The door program's start-up writes each game file in turn (a new month's reset, then the
// player file, the winners and the top ten when missing), and the end of a session the
// top ten and the player file. Against a read-only directory, a read-only file and a full disk
// (a file-size limit) the door ends with the DOS error number, every file it did not write
// whole as it was, and nothing new left behind.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "game/game_file_format.h"
#include "tests/reliability/scripted_caller.h"

namespace {

const std::map<std::string, std::string> OLD_FILES = {
    {"TAMBLE.TIM", "3\r\n"},
    {"TAMBLE.USR",
     [] {
         std::string text = "Old Player\r\n6\r\n7\r\n1\r\n";
         for (int i = 2; i <= 300; ++i)
             text += " \r\n0\r\n0\r\n0\r\n";
         return text;
     }()},
    {"TOP10.DAT",
     [] {
         std::string text = "Old Player\r\n777\r\n";
         for (int i = 2; i <= 10; ++i)
             text += "No One\r\n0\r\n";
         return text;
     }()},
    {"TAMBLE.WIN",
     [] {
         std::string text;
         for (int i = 1; i <= 10; ++i)
             text += "No One\r\n0\r\n N/A\r\n";
         return text;
     }()},
};

struct StartupWrite {
    const char* name;
    // The first file the start-up writes; a month's reset writes the month last, so that a reset
    // cut short is made again by the next node.
    const char* file;
    std::string month_file;  // TAMBLE.TIM's contents, "" for none
    const char* missing;     // a score file removed first, or nullptr
};

const StartupWrite STARTUP_WRITES[] = {
    {"the reset of a new month", "TOP10.DAT", "2\r\n", nullptr},
    {"the reset after the configuration utility's", "TOP10.DAT", "", nullptr},
    {"a new player file", "TAMBLE.USR", "3\r\n", "TAMBLE.USR"},
    {"a new winners list", "TAMBLE.WIN", "3\r\n", "TAMBLE.WIN"},
    {"a new top ten", "TOP10.DAT", "3\r\n", "TOP10.DAT"},
};

enum class Fault { read_only_directory, read_only_file, full_disk };
struct FaultCase {
    const char* name;
    Fault fault;
    int exit_code;
};
const FaultCase FAULTS[] = {
    {"read-only directory", Fault::read_only_directory, 5},
    {"read-only file", Fault::read_only_file, 5},
    // Regression: SIGXFSZ killed the door here, leaving its temporary file and no exit code.
    {"full disk", Fault::full_disk, 101},
};

TEST(StartupFileFaults, EachStartUpWriteEndsWithItsErrorAndLeavesTheFilesAsTheyWere) {
    for (const FaultCase& fault : FAULTS) {
        for (const StartupWrite& write : STARTUP_WRITES) {
            std::map<std::string, std::string> files = OLD_FILES;
            if (write.month_file.empty())
                files.erase("TAMBLE.TIM");
            else
                files["TAMBLE.TIM"] = write.month_file;
            if (write.missing != nullptr) files.erase(write.missing);
            if (fault.fault == Fault::read_only_file && !files.contains(write.file)) continue;
            SCOPED_TRACE(std::string(fault.name) + ", " + write.name);

            DoorDirectory dir;
            for (const auto& [name, contents] : files)
                dir.write(name, contents);
            const std::vector<std::string> before = dir.entries();
            DoorOptions options;
            options.caller = false;
            options.args = {"/L"};
            options.unprivileged = fault.fault != Fault::full_disk;
            if (fault.fault == Fault::full_disk) options.file_size_limit = 1;
            if (fault.fault == Fault::read_only_file) chmod(dir.file(write.file).c_str(), 0444);
            if (fault.fault == Fault::read_only_directory) chmod(dir.path().c_str(), 0555);
            {
                DoorProcess door(dir, options);
                EXPECT_EQ(door.wait_exit(), fault.exit_code);
            }
            chmod(dir.path().c_str(), 0755);
            for (const auto& [name, contents] : files)
                EXPECT_EQ(dir.read(name), contents) << name;
            EXPECT_EQ(dir.entries(), before) << "a partial or temporary file was left behind";
        }
    }
}

// The end of a session writes the top ten, then the player file. The caller quits at once; the
// first write refused ends the door with its error, and every file it had not yet written
// successfully stays as it was.
struct EndWrite {
    const char* name;
    Fault fault;
    const char* read_only_file;  // for Fault::read_only_file
    int exit_code;
    bool top_ten_written;
};

TEST(SessionEndFileFaults, EachEndOfSessionWriteEndsWithItsErrorAndLeavesNoPartialFile) {
    const EndWrite rows[] = {
        {"read-only directory", Fault::read_only_directory, nullptr, 5, false},
        {"read-only top ten", Fault::read_only_file, "TOP10.DAT", 5, false},
        {"read-only player file", Fault::read_only_file, "TAMBLE.USR", 5, true},
        {"full disk", Fault::full_disk, nullptr, 101, false},
    };
    for (const EndWrite& row : rows) {
        SCOPED_TRACE(row.name);
        DoorDirectory dir;
        dir.remote_setup();
        for (const auto& [name, contents] : OLD_FILES)
            dir.write(name, contents);
        const std::vector<std::string> before = dir.entries();
        DoorOptions options;
        options.unprivileged = row.fault != Fault::full_disk;
        if (row.fault == Fault::full_disk) options.file_size_limit = 1;
        if (row.read_only_file != nullptr) chmod(dir.file(row.read_only_file).c_str(), 0444);
        if (row.fault == Fault::read_only_directory) chmod(dir.path().c_str(), 0555);
        {
            DoorProcess door(dir, options);
            ScriptedCaller caller(door, {.games = 0});
            caller.play_to_end();
            EXPECT_EQ(door.wait_exit(), row.exit_code);
        }
        chmod(dir.path().c_str(), 0755);
        for (const auto& [name, contents] : OLD_FILES) {
            if (name == "TOP10.DAT" && row.top_ten_written) {
                TopTenList saved;
                EXPECT_EQ(parse_top_ten(dir.read(name), saved), 0);
                EXPECT_EQ(saved[1].name, "Old Player");
                EXPECT_EQ(saved[2].name, "John Smith");
            } else {
                EXPECT_EQ(dir.read(name), contents) << name;
            }
        }
        EXPECT_EQ(dir.entries(), before) << "a partial or temporary file was left behind";
    }
}

}  // namespace
