// The binkley-style outbound as binkd reads it: the flow file of each kind of address in its
// place, the attached file whole before its line, the node's busy flag respected and let go, and
// the inbound's files moved aside without overwriting any.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos/dos_files.h"
#include "platform/dos/ftn_outbound.h"
#include "tests/support/platform_env.h"

namespace fs = std::filesystem;

namespace {

class FtnOutboundTest : public PlatformTest {
  protected:
    FtnAttach attach_to(const FtnAddress& to, const std::string& name) {
        fs::create_directories(dir + "/out");
        return FtnAttach{dir + "/out",          2,         to, dir + "/files", name,
                         "contents of " + name, "league-", 0};
    }
};

TEST(FtnAddressTest, OnlyWellFormedAddressesAreRead) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {{"2:5020/1042", true},
                          {"21:1/100.7", true},
                          {"1:0/0", true},
                          {"0:1/1", false},
                          {"2:5020", false},
                          {"2/5020:1", false},
                          {"2:05020/1", false},
                          {"2:5020/1.", false},
                          {"2:5020/1@fidonet", false},
                          {" 2:5020/1", false},
                          {"2:32768/1", false},
                          {"2:-1/1", false},
                          {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto address = ftn_parse_address(c.text);
        EXPECT_EQ(address.has_value(), c.valid);
        if (address) {
            EXPECT_EQ(ftn_format_address(*address), c.text);
        }
    }
}

TEST_F(FtnOutboundTest, EachAddressHasItsFlowFileWhereBinkdLooks) {
    struct Case {
        FtnAddress to;
        const char* flow;
    };
    const Case cases[] = {
        {{2, 5020, 1042, 0}, "out/139c0412.clo"},               // the outbound's own zone
        {{21, 1, 100, 0}, "out.015/00010064.clo"},              // another zone's folder
        {{2, 5020, 1042, 7}, "out/139c0412.pnt/00000007.clo"},  // a point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flow);
        ASSERT_EQ(ftn_attach_crash(attach_to(c.to, "league-1.tlp")), 0)
            << dos_last_failure().reason;
        EXPECT_EQ(read_file(c.flow), "^" + dir + "/files/league-1.tlp\n");
        EXPECT_EQ(read_file("files/league-1.tlp"), "contents of league-1.tlp");
        const std::string flag =
            std::string(c.flow).replace(std::string(c.flow).size() - 3, 3, "bsy");
        EXPECT_FALSE(fs::exists(dir + "/" + flag));
    }
}

TEST_F(FtnOutboundTest, ABusyNodeIsLeftAloneAndOtherLinesOfItsFlowFileStay) {
    const FtnAddress hub{2, 5020, 1042, 0};
    ASSERT_EQ(ftn_attach_crash(attach_to(hub, "league-1.tlp")), 0);
    // Somebody else's file in the same flow file, and one binkd has already sent.
    write_file("out/139c0412.clo", read_file("out/139c0412.clo") + "/var/mail/other.pkt\r\n~/x\n");
    write_file("out/139c0412.bsy", "");
    EXPECT_EQ(ftn_attach_crash(attach_to(hub, "league-2.tlp")), dos_error::LOCK_VIOLATION);
    EXPECT_FALSE(fs::exists(dir + "/files/league-2.tlp"));
    EXPECT_TRUE(fs::exists(dir + "/out/139c0412.bsy"));  // binkd's flag is not ours to remove
    fs::remove(dir + "/out/139c0412.bsy");
    ASSERT_EQ(ftn_attach_crash(attach_to(hub, "league-2.tlp")), 0);
    // The newer file replaces the one still waiting; the other lines stay.
    EXPECT_EQ(read_file("out/139c0412.clo"),
              "/var/mail/other.pkt\n~/x\n^" + dir + "/files/league-2.tlp\n");
    EXPECT_FALSE(fs::exists(dir + "/files/league-1.tlp"));
}

TEST_F(FtnOutboundTest, InboundFilesAreListedByKindAndMovedAsideWithoutOverwriting) {
    fs::create_directories(dir + "/in/sub.tll");
    write_file("in/b.TLL", "b");
    write_file("in/a.tll", "a");
    write_file("in/a.pkt", "p");
    fs::create_symlink("/etc/passwd", dir + "/in/link.tll");
    EXPECT_EQ(ftn_inbound_files(dir + "/in", ".tll"), (std::vector<std::string>{"a.tll", "b.TLL"}));
    ASSERT_EQ(ftn_move_aside(dir + "/in/a.tll", dir + "/in/done"), 0);
    write_file("in/a.tll", "again");
    ASSERT_EQ(ftn_move_aside(dir + "/in/a.tll", dir + "/in/done"), 0);
    EXPECT_EQ(read_file("in/done/a.tll"), "a");
    EXPECT_EQ(read_file("in/done/a.tll.1"), "again");
    EXPECT_FALSE(fs::exists(dir + "/in/a.tll"));
}

}  // namespace
