// The door program's start-up writes each game file in turn (the month file for a new month,
// then the player file, the winners and the top ten when missing). Against a read-only
// directory, a read-only file and a full disk (a file-size limit) it ends with the DOS error
// number, every file as it was and nothing new left behind.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "tests/reliability/door_process.h"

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
    const char* file;        // the first file the start-up writes
    std::string month_file;  // TAMBLE.TIM's contents, "" for none
    const char* missing;     // a score file removed first, or nullptr
};

const StartupWrite STARTUP_WRITES[] = {
    {"the month file of a new month", "TAMBLE.TIM", "2\r\n", nullptr},
    {"the month file after a reset", "TAMBLE.TIM", "", nullptr},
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

}  // namespace
