#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/dos/dos_files.h"
#include "platform/dos/text_file.h"
#include "tests/support/platform_env.h"

namespace {

using DosFilesTest = PlatformTest;

TEST_F(DosFilesTest, NamesResolveWithoutRegardToCaseAndEitherSeparator) {
    std::filesystem::create_directories(dir + "/Node1");
    write_file("Node1/door.sys", "x");
    write_file("TAMBLE.CFG", "1");
    EXPECT_EQ(dos_resolve("tamble.cfg"), "TAMBLE.CFG");
    EXPECT_EQ(dos_resolve("NODE1\\DOOR.SYS"), "Node1/door.sys");
    EXPECT_EQ(dos_resolve("C:node1/Door.Sys"), "Node1/door.sys");
    EXPECT_EQ(dos_resolve(dir + "\\NODE1\\DOOR.SYS"), dir + "/Node1/door.sys");
    // A new file keeps the name as given.
    EXPECT_EQ(dos_resolve("NEW.DAT"), "NEW.DAT");
    EXPECT_TRUE(file_exists("node1"));
    EXPECT_TRUE(file_exists("NODE1/DOOR.SYS"));
    EXPECT_FALSE(file_exists("MISSING.DAT"));
    EXPECT_FALSE(file_exists(""));
}

TEST_F(DosFilesTest, AnExactNameWinsOverOtherCases) {
    write_file("top10.dat", "lower");
    write_file("TOP10.DAT", "upper");
    write_file("Top10.dat", "mixed");
    std::string contents;
    ASSERT_EQ(dos_read_file("TOP10.DAT", contents), 0);
    EXPECT_EQ(contents, "upper");
    ASSERT_EQ(dos_read_file("tOP10.DAT", contents), 0);
    EXPECT_EQ(contents, "upper");  // "TOP10.DAT" is the first in byte order
}

TEST_F(DosFilesTest, ReplaceIsWholeOrNothing) {
    write_file("TOP10.DAT", "old");
    ASSERT_EQ(dos_replace_file("top10.dat", "new contents"), 0);
    EXPECT_EQ(read_file("TOP10.DAT"), "new contents");
    // Only the one file: no temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST_F(DosFilesTest, ErrorsAreDosNumbers) {
    std::string contents;
    EXPECT_EQ(dos_read_file("MISSING.DAT", contents), dos_error::FILE_NOT_FOUND);
    EXPECT_EQ(dos_read_file("NO/WHERE.DAT", contents), dos_error::FILE_NOT_FOUND);
    write_file("plain", "");
    EXPECT_EQ(dos_read_file("plain/x", contents), dos_error::PATH_NOT_FOUND);
    EXPECT_EQ(dos_delete_file("MISSING.DAT"), dos_error::FILE_NOT_FOUND);
    if (geteuid() != 0) {
        write_file("LOCKED.DAT", "old");
        chmod((dir + "/LOCKED.DAT").c_str(), 0444);
        EXPECT_EQ(dos_replace_file("LOCKED.DAT", "new"), dos_error::ACCESS_DENIED);
        EXPECT_EQ(read_file("LOCKED.DAT"), "old");
    }
}

TEST(TextReaderTest, LinesEndAtCrCrLfOrLf) {
    TextReader reader("one\r\ntwo\rthree\nfour\n\nsix\x1aseven\r\n");
    const char* expected[] = {"one", "two", "three", "four", "", "six"};
    for (const char* line : expected) {
        ASSERT_FALSE(reader.at_end());
        EXPECT_EQ(reader.read_line(), line);
    }
    EXPECT_TRUE(reader.at_end());
    EXPECT_EQ(reader.read_line(), "");
}

TEST(TextReaderTest, ALongLineIsCutAndItsRestSkipped) {
    TextReader reader(std::string(300, 'a') + "\r\nnext");
    EXPECT_EQ(reader.read_line(255), std::string(255, 'a'));
    EXPECT_EQ(reader.read_line(), "next");
}

}  // namespace
