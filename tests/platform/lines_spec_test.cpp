// TAMBLE_COMn values: what each one means, and a clear reason for every malformed one.

#include <gtest/gtest.h>

#include "platform/lines/line_spec.h"

namespace {

// Table-driven: each row is parsed, its fields are compared one by one, and the result is turned
// back into text. Fields that a kind does not use must keep their defaults: fd -1, empty path or
// host, port 0. Telnet is off unless asked for, except for listen, where it is on without a word.
TEST(LinesSpec, ValidSettings) {
    const struct {
        const char* text;
        LineKind kind;
        int fd;
        bool telnet;
        const char* path_or_host;
        std::uint16_t port;
    } cases[] = {
        {"stdio", LineKind::stdio, -1, false, "", 0},
        {"stdio,telnet", LineKind::stdio, -1, true, "", 0},
        {"none", LineKind::none, -1, false, "", 0},
        {"fd:0", LineKind::fd, 0, false, "", 0},
        {"fd:17,telnet", LineKind::fd, 17, true, "", 0},
        {"tty:/dev/ttyS0", LineKind::tty, -1, false, "/dev/ttyS0", 0},
        {"listen:2323", LineKind::listen, -1, true, "", 2323},
        {"listen:127.0.0.1:23", LineKind::listen, -1, true, "127.0.0.1", 23},
        {"listen:[::1]:65535", LineKind::listen, -1, true, "::1", 65535},
        {"listen:bbs.example:2323", LineKind::listen, -1, true, "bbs.example", 2323},
        // A socket the BBS listens on: plain bytes unless told otherwise.
        {"connect:127.0.0.1:4000", LineKind::connect, -1, false, "127.0.0.1", 4000},
        {"connect:bbs.example:23,telnet", LineKind::connect, -1, true, "bbs.example", 23},
        {"connect:[::1]:65535", LineKind::connect, -1, false, "::1", 65535},
    };
    for (const auto& c : cases) {
        // A fresh string for each row, so the message printed on failure belongs to this text
        // alone.
        std::string error;
        const auto spec = parse_line_spec(c.text, error);
        // ASSERT rather than EXPECT, because the lines below dereference spec. A row that fails to
        // parse ends the whole test, and later rows are not tried.
        ASSERT_TRUE(spec) << c.text << ": " << error;
        EXPECT_EQ(spec->kind, c.kind) << c.text;
        EXPECT_EQ(spec->fd, c.fd) << c.text;
        EXPECT_EQ(spec->telnet, c.telnet) << c.text;
        // A tty keeps its device in path and the other kinds use host, so one column serves both.
        EXPECT_EQ(spec->kind == LineKind::tty ? spec->path : spec->host, c.path_or_host) << c.text;
        EXPECT_EQ(spec->tcp_port, c.port) << c.text;
        // The description gives back the setting as typed, which means listen's implied telnet is
        // not spelled out. The one exception in the table is listen with an IPv6 address,
        // described without its brackets; connect keeps them.
        EXPECT_EQ(describe_line_spec(*spec),
                  std::string(c.text) == "listen:[::1]:65535" ? "listen:::1:65535" : c.text);
    }
}

TEST(LinesSpec, TerminalWordsNameTheProfileInAnyOrderWithTelnet) {
    const struct {
        const char* text;
        LineKind kind;
        bool telnet;
        // nullopt means that no terminal word was given, which is different from detect, the value
        // that the word auto gives.
        std::optional<TerminalProfile> profile;
        // The description has a fixed order, telnet before the terminal word, so
        // "fd:3,auto,telnet" comes back as "fd:3,telnet,auto".
        const char* described;
    } cases[] = {
        {"stdio", LineKind::stdio, false, std::nullopt, "stdio"},
        {"stdio,utf8", LineKind::stdio, false, TerminalProfile::utf8, "stdio,utf8"},
        {"fd:3,telnet,vt", LineKind::fd, true, TerminalProfile::vt, "fd:3,telnet,vt"},
        {"fd:3,auto,telnet", LineKind::fd, true, TerminalProfile::detect, "fd:3,telnet,auto"},
        {"tty:/dev/ttyS0,ascii", LineKind::tty, false, TerminalProfile::ascii,
         "tty:/dev/ttyS0,ascii"},
        {"listen:2323,cp437", LineKind::listen, true, TerminalProfile::cp437, "listen:2323,cp437"},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto spec = parse_line_spec(c.text, error);
        ASSERT_TRUE(spec) << c.text << ": " << error;
        EXPECT_EQ(spec->kind, c.kind) << c.text;
        EXPECT_EQ(spec->telnet, c.telnet) << c.text;
        EXPECT_EQ(spec->profile, c.profile) << c.text;
        EXPECT_EQ(describe_line_spec(*spec), c.described);
    }
    // Without a word: the door's default, else auto only where nobody knows the terminal.
    std::string error;
    // A listen line with neither a word nor a default starts by detecting the terminal.
    EXPECT_EQ(starting_profile(*parse_line_spec("listen:23", error), std::nullopt),
              TerminalProfile::detect);
    // Under the same conditions stdio starts as cp437 and does not detect.
    EXPECT_EQ(starting_profile(*parse_line_spec("stdio", error), std::nullopt),
              TerminalProfile::cp437);
    // A default given by the door replaces the detection that listen would otherwise start with.
    EXPECT_EQ(starting_profile(*parse_line_spec("listen:23", error), TerminalProfile::vt),
              TerminalProfile::vt);
    // The line's own word wins over the door's default: utf8 here, although vt is passed in.
    EXPECT_EQ(starting_profile(*parse_line_spec("fd:3,utf8", error), TerminalProfile::vt),
              TerminalProfile::utf8);
}

TEST(LinesSpec, MalformedSettingsGiveAReason) {
    // Words are case-sensitive, and neither telnet nor a terminal word may come twice. Ports run
    // from 1 to 65535, so 0 and 65536 both fail. Listen accepts a bare port but connect needs a
    // host too, and listen refuses the telnet word it already implies.
    for (const char* text : {"",
                             "STDIO",
                             "fd:",
                             "fd:x",
                             "fd:-1",
                             "fd:3,",
                             "fd:3,telnet,telnet",
                             "tty:",
                             "tty:x,telnet",
                             "listen:",
                             "listen:0",
                             "listen:65536",
                             "listen::23",
                             "listen:host:",
                             "com1",
                             "none,telnet",
                             "fd:99999999999",
                             "listen:23x",
                             "stdio,utf8,vt",
                             "stdio,UTF-8",
                             "listen:23,telnet",
                             "connect:",
                             "connect:2323",
                             "connect::23",
                             "connect:host:",
                             "connect:host:0",
                             "connect:host:65536",
                             "connect:host:23,telnet,telnet",
                             "connect:host:23x"}) {
        // Starts empty for each text, so a reason left by an earlier one cannot satisfy the check
        // below.
        std::string error;
        EXPECT_FALSE(parse_line_spec(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

}  // namespace
