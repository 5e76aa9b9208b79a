#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/dos/dos_files.h"
#include "platform/dos/io_error.h"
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
    // A drive letter is dropped, and with no slash after it the rest stays relative to the working
    // directory.
    EXPECT_EQ(dos_resolve("C:node1/Door.Sys"), "Node1/door.sys");
    EXPECT_EQ(dos_resolve(dir + "\\NODE1\\DOOR.SYS"), dir + "/Node1/door.sys");
    // A new file keeps the name as given.
    EXPECT_EQ(dos_resolve("NEW.DAT"), "NEW.DAT");
    // A directory counts as existing too, while the empty name below does not.
    EXPECT_TRUE(file_exists("node1"));
    EXPECT_TRUE(file_exists("NODE1/DOOR.SYS"));
    EXPECT_FALSE(file_exists("MISSING.DAT"));
    EXPECT_FALSE(file_exists(""));
}

// Whether the kernel hands out, for some entry of `dir`, an offset or inode number that needs
// more than 32 bits: read with getdents64 itself, past the C library and this program's own
// _FILE_OFFSET_BITS. ext4 does so for every directory it indexes by hash, to a 64-bit process
// and so to a 32-bit program under qemu-user.
bool entries_need_64_bits(const std::string& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool wide = false;
    alignas(8) char buffer[8192];
    for (long n; !wide && (n = syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0;) {
        for (long at = 0; at < n;) {
            // struct linux_dirent64: d_ino (u64), d_off (s64), d_reclen (u16), ...
            std::uint64_t ino = 0;
            std::int64_t off = 0;
            std::uint16_t length = 0;
            std::memcpy(&ino, buffer + at, sizeof ino);
            std::memcpy(&off, buffer + at + 8, sizeof off);
            std::memcpy(&length, buffer + at + 16, sizeof length);
            if (ino > UINT32_MAX || off > INT32_MAX || off < INT32_MIN) wide = true;
            at += length;
        }
    }
    close(fd);
    return wide;
}

// A 32-bit build without large-file support read such a directory as empty: every drop file
// whose name on disk differs in case from the name asked for was "not found".
TEST_F(DosFilesTest, ANameIsFoundWhateverItsCaseWhereTheDirectoryNeeds64BitOffsets) {
    for (int i = 0; i < 40; ++i)
        write_file("NODE" + std::to_string(i) + ".DAT", "");
    write_file("CHAIN.TXT", "chain");
    write_file("PCBoard.Sys", "pcboard");
    if (!entries_need_64_bits(dir)) {
        GTEST_SKIP() << dir << ": this file system gives offsets and inode numbers of 32 bits";
    }
    EXPECT_EQ(dos_resolve("chain.txt"), "CHAIN.TXT");
    EXPECT_EQ(dos_resolve("PCBOARD.SYS"), "PCBoard.Sys");
    std::string contents;
    ASSERT_EQ(dos_read_file("Chain.Txt", contents, 64), 0);
    EXPECT_EQ(contents, "chain");
}

TEST_F(DosFilesTest, AnExactNameWinsOverOtherCases) {
    write_file("top10.dat", "lower");
    write_file("TOP10.DAT", "upper");
    write_file("Top10.dat", "mixed");
    std::string contents;
    ASSERT_EQ(dos_read_file("TOP10.DAT", contents, 1024), 0);
    EXPECT_EQ(contents, "upper");
    // No exact match here, so byte order decides: 'O' (0x4F) sorts before 'o' (0x6F), and 'T'
    // before 't'.
    ASSERT_EQ(dos_read_file("tOP10.DAT", contents, 1024), 0);
    EXPECT_EQ(contents, "upper");  // "TOP10.DAT" is the first in byte order
}

// A file of megabytes has its room made ready at once; what is read is the file, whole.
TEST_F(DosFilesTest, AFileOfMegabytesIsReadWholeAndExact) {
    std::string big(3 << 20, '\0');
    // i * 7 alone repeats every 256 bytes; i / 4096 shifts each 4096-byte block by one, so byte 0
    // is 0 and byte 4096 is 1. A neighbouring block lost, doubled or swapped therefore shows.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + i / 4096);
    write_file("BIG.ANS", big);
    std::string contents = "left from before";
    ASSERT_EQ(dos_read_file("big.ans", contents, 16 << 20), 0);
    EXPECT_TRUE(contents == big);
}

TEST_F(DosFilesTest, ReplaceIsWholeOrNothing) {
    write_file("TOP10.DAT", "old");
    // The name is given in the other case: were it not resolved first, a second file would appear
    // and the count below would be 2.
    ASSERT_EQ(dos_replace_file("top10.dat", "new contents"), 0);
    EXPECT_EQ(read_file("TOP10.DAT"), "new contents");
    // Only the one file: no temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST_F(DosFilesTest, ErrorsAreDosNumbers) {
    std::string contents;
    EXPECT_EQ(dos_read_file("MISSING.DAT", contents, 1024), dos_error::FILE_NOT_FOUND);
    // A missing directory also counts as file not found; only a path that runs through a plain
    // file, as below, gives PATH_NOT_FOUND.
    EXPECT_EQ(dos_read_file("NO/WHERE.DAT", contents, 1024), dos_error::FILE_NOT_FOUND);
    write_file("plain", "");
    EXPECT_EQ(dos_read_file("plain/x", contents, 1024), dos_error::PATH_NOT_FOUND);
    EXPECT_EQ(dos_delete_file("MISSING.DAT"), dos_error::FILE_NOT_FOUND);
    // Root passes over permission bits, so the refusal can be seen only as another user.
    if (geteuid() != 0) {
        write_file("LOCKED.DAT", "old");
        chmod((dir + "/LOCKED.DAT").c_str(), 0444);
        // Renaming over a file needs write permission on the directory alone, so this refusal has
        // to come from the file's own mode.
        EXPECT_EQ(dos_replace_file("LOCKED.DAT", "new"), dos_error::ACCESS_DENIED);
        EXPECT_EQ(read_file("LOCKED.DAT"), "old");
    }
}

// Whatever stands in a file's place, the read returns at once with a DOS error and no bytes, and
// the failure names the file and the reason.
TEST_F(DosFilesTest, OnlyARegularFileWithinItsCapIsRead) {
    ASSERT_EQ(mkfifo("FIFO.ANS", 0644), 0);  // no writer: an open for reading would block
    // The link is followed and its target judged; /dev/zero has no end, so reading it until end of
    // file would never finish.
    ASSERT_EQ(symlink("/dev/zero", "ZERO.ANS"), 0);
    ASSERT_EQ(mkdir("DIR.ANS", 0755), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "SOCKET.ANS");
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // One byte over the cap and, next, exactly at it: 1025 is refused, 1024 is read.
    write_file("BIG.ANS", std::string(1025, 'x'));
    write_file("FULL.ANS", std::string(1024, 'x'));
    struct Case {
        const char* name;
        int error;
        const char* reason;
    };
    const Case cases[] = {
        {"FIFO.ANS", dos_error::ACCESS_DENIED, "not a regular file but a FIFO"},
        {"ZERO.ANS", dos_error::ACCESS_DENIED, "not a regular file but a character device"},
        {"DIR.ANS", dos_error::ACCESS_DENIED, "not a regular file but a directory"},
        {"SOCKET.ANS", dos_error::ACCESS_DENIED, "not a regular file but a socket"},
        {"BIG.ANS", dos_error::DISK_READ_ERROR,
         "larger than 1024 bytes, which no real file of its kind is"},
        {"GONE.ANS", dos_error::FILE_NOT_FOUND, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand to show that a failed read empties the string.
        std::string contents = "left over";
        EXPECT_EQ(dos_read_file(c.name, contents, 1024), c.error);
        EXPECT_EQ(contents, "");
        EXPECT_EQ(dos_last_failure().path, c.name);
        EXPECT_EQ(dos_last_failure().reason, c.reason);
    }
    close(sock);
    // A link to a regular file is read as the file, whichever case the name is given in.
    ASSERT_EQ(symlink("FULL.ANS", "LINK.ANS"), 0);
    for (const char* name : {"full.ans", "FULL.ANS", "LINK.ANS", "link.ans"}) {
        SCOPED_TRACE(name);
        std::string contents;
        EXPECT_EQ(dos_read_file(name, contents, 1024), dos_error::NONE);
        EXPECT_EQ(contents.size(), 1024u);
    }
}

TEST_F(DosFilesTest, AFailureIsToldWithTheWholePathTheOperationAndTheReason) {
    write_file("plain", "");
    std::string contents;
    ASSERT_EQ(dos_read_file("PLAIN/TAMBLE.USR", contents, 1024), dos_error::PATH_NOT_FOUND);
    // The directory found on disk takes its real spelling, "plain", the part not found stays as
    // typed, and the relative path is made absolute.
    EXPECT_EQ(io_failure_text(dos_last_failure()),
              "cannot open " + dir + "/plain/TAMBLE.USR: Not a directory");
    EXPECT_EQ(io_failure_text({"/srv/door/TOP10.DAT", "read", "invalid numeric format"}),
              "cannot read /srv/door/TOP10.DAT: invalid numeric format");
}

TEST(TextReaderTest, LinesEndAtCrCrLfOrLf) {
    // CR LF counts as one end, so no empty line follows "one", while the two LFs after "four" give
    // one. The 0x1A ends the text: "seven" is never returned.
    TextReader reader("one\r\ntwo\rthree\nfour\n\nsix\x1aseven\r\n");
    const char* expected[] = {"one", "two", "three", "four", "", "six"};
    for (const char* line : expected) {
        ASSERT_FALSE(reader.at_end());
        EXPECT_EQ(reader.read_line(), line);
    }
    EXPECT_TRUE(reader.at_end());
    // Past the end the result is also "", so only at_end() tells that from an empty line.
    EXPECT_EQ(reader.read_line(), "");
}

TEST(TextReaderTest, ALongLineIsCutAndItsRestSkipped) {
    TextReader reader(std::string(300, 'a') + "\r\nnext");
    // 255 of the 300 characters are kept; the other 45 go together with the line end, so the next
    // read starts at "next".
    EXPECT_EQ(reader.read_line(255), std::string(255, 'a'));
    EXPECT_EQ(reader.read_line(), "next");
}

}  // namespace
