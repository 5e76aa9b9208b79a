#include "tests/door/drop_file_fixture.h"

namespace {

// DOOR32.SYS: the comm type decides local, serial or telnet; a telnet call's handle becomes the
// line of the control file's port unless TAMBLE_COMn names it.
class Door32Test : public DropFileTest {
  protected:
    void SetUp() override {
        DropFileTest::SetUp();
        lines_reset();
    }
    void TearDown() override {
        // Goes before the closing loop because a line set as fd:N refers to one of the descriptors
        // closed there.
        lines_reset();
        for (int fd : open_fds_)
            close(fd);
        DropFileTest::TearDown();
    }
    // One end of a fresh socket pair, kept open for the test.
    int socket_handle() {
        // The -1 values matter if socketpair fails: EXPECT lets the method go on, as ASSERT cannot
        // be used in a function that returns a value, and TearDown then calls close(-1), which
        // just fails.
        int pair[2] = {-1, -1};
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        open_fds_.push_back(pair[0]);
        // The peer is kept too, so the returned end stays connected until TearDown.
        open_fds_.push_back(pair[1]);
        return pair[1];
    }
    // A socket of `type` that carries no caller: listening when `listening`, else unconnected.
    int socket_without_caller(int type, bool listening) {
        const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
        EXPECT_GE(fd, 0);
        open_fds_.push_back(fd);
        if (listening) {
            // The braces leave sin_port at 0, so the kernel picks a free port and runs side by
            // side do not collide.
            sockaddr_in loopback{};
            loopback.sin_family = AF_INET;
            loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback), 0);
            EXPECT_EQ(listen(fd, 1), 0);
        }
        return fd;
    }
    // A directory gives a descriptor that is open but no socket, which separates that answer from
    // "is not open".
    int file_handle() {
        const int fd = open(dir.c_str(), O_RDONLY | O_CLOEXEC);
        open_fds_.push_back(fd);
        return fd;
    }
    // A DOOR32.SYS with the comm type, the handle and the rest as a host writes them.
    static std::string door32(const std::string& comm, const std::string& handle,
                              const std::string& end = "\r\n") {
        const std::string lines[] = {comm,   handle, "38400", "Test BBS", "1", "Mary Lee",
                                     "mlee", "30",   "45",    "1",        "2"};
        std::string text;
        for (const std::string& line : lines)
            text += line + end;
        return text;
    }

  private:
    std::vector<int> open_fds_;
};

TEST_F(Door32Test, CommTypesAndHandles) {
    // What the handle line refers to. For each value but text, the loop makes the number at run
    // time, since descriptor numbers are not known in advance.
    enum class Handle { socket, file, closed, text, listening, datagram, unconnected };
    struct Case {
        const char* name;
        const char* comm;
        Handle handle;
        const char* handle_text;  // for Handle::text
        bool com1_set;            // TAMBLE_COM1 names the line
        int exit_code;            // -1: the run goes on
        bool local;
        const char* problem;  // in the sysop's report
    };
    // The handle counts for comm type 2 alone, and blanks around the 2 do no harm. An unknown or
    // empty comm type gives a local run, not an error. A handle that is no number, such as "3x",
    // is reported as -1. With TAMBLE_COM1 set, even handle -1 lets the run go on.
    const Case cases[] = {
        {"local", "0", Handle::socket, "", false, -1, true, ""},
        {"serial", "1", Handle::socket, "", false, -1, false, ""},
        {"telnet", "2", Handle::socket, "", false, -1, false, ""},
        {"telnet, blanks", " 2 ", Handle::socket, "", false, -1, false, ""},
        {"telnet, TAMBLE_COM1 set", "2", Handle::socket, "", true, -1, false, ""},
        {"handle -1, TAMBLE_COM1 set", "2", Handle::text, "-1", true, -1, false, ""},
        {"handle -1", "2", Handle::text, "-1", false, EXIT_NO_LINE, false,
         "descriptor -1 is no descriptor"},
        {"handle not a number", "2", Handle::text, "3x", false, EXIT_NO_LINE, false,
         "descriptor -1 is no descriptor"},
        {"handle closed", "2", Handle::closed, "", false, EXIT_NO_LINE, false, "is not open"},
        {"handle a directory", "2", Handle::file, "", false, EXIT_NO_LINE, false,
         "is open but not a socket"},
        {"handle a listening socket", "2", Handle::listening, "", false, EXIT_NO_LINE, false,
         "is a listening socket, not a caller's connection"},
        {"handle a datagram socket", "2", Handle::datagram, "", false, EXIT_NO_LINE, false,
         "is a socket, but not a stream socket"},
        {"handle an unconnected socket", "2", Handle::unconnected, "", false, EXIT_NO_LINE, false,
         "is a socket connected to nobody"},
        {"unknown comm type", "3", Handle::socket, "", false, -1, true, ""},
        {"no comm type", "", Handle::socket, "", false, -1, true, ""},
    };
    // Hosts may end lines either way; a CR or LF left on the handle would spoil the number.
    for (const char* end : {"\r\n", "\n"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (end[0] == '\n' ? " LF" : " CR LF"));
            fresh();
            lines_reset();
            LineSpec given;
            given.kind = LineKind::none;
            if (c.com1_set) lines_configure(1, given);
            std::string handle = c.handle_text;
            if (c.handle == Handle::socket) handle = std::to_string(socket_handle());
            if (c.handle == Handle::file) handle = std::to_string(file_handle());
            if (c.handle == Handle::listening)
                handle = std::to_string(socket_without_caller(SOCK_STREAM, true));
            if (c.handle == Handle::datagram)
                handle = std::to_string(socket_without_caller(SOCK_DGRAM, false));
            if (c.handle == Handle::unconnected)
                handle = std::to_string(socket_without_caller(SOCK_STREAM, false));
            if (c.handle == Handle::closed) {
                handle = "4000";
                // F_GETFD fails on a closed descriptor. Were 4000 open in this process, the case
                // would test something else, so the test stops here.
                ASSERT_EQ(fcntl(4000, F_GETFD), -1);
            }
            write_file("DOOR32.SYS", door32(c.comm, handle, end));
            testing::internal::CaptureStderr();
            EXPECT_EQ(load(BbsKind::Door32, ""), c.exit_code);
            const std::string said = testing::internal::GetCapturedStderr();
            if (c.exit_code != -1) {
                // The handle's number stands between the two texts looked for, and it differs from
                // run to run.
                EXPECT_NE(said.find("tamble: cannot open the caller's line: " + dir +
                                    "/DOOR32.SYS gives socket handle "),
                          std::string::npos)
                    << said;
                EXPECT_NE(said.find(c.problem), std::string::npos) << said;
                EXPECT_TRUE(
                    screen_shows("ERROR: DOOR32.SYS gives a socket handle that cannot be used"));
                continue;
            }
            // A run that goes on must leave stderr empty, so a warning would fail here as well.
            EXPECT_EQ(said, "");
            EXPECT_EQ(door_info.local_mode, c.local);
            // DOOR32.SYS names no port, so the 1 from fresh() stays and decides which line the
            // handle serves.
            EXPECT_EQ(door_info.com_port, 1);
            // The handle serves the call only where nothing else names its line.
            const bool socket_line =
                std::string(c.comm).find('2') != std::string::npos && !c.com1_set;
            // With handle 9 and nothing configured, a telnet call gives "TAMBLE_COM1=fd:9,telnet";
            // serial and local calls stay on stdio.
            EXPECT_EQ(line_setting_text(1), socket_line  ? "TAMBLE_COM1=fd:" + handle + ",telnet"
                                            : c.com1_set ? "TAMBLE_COM1=none"
                                                         : "TAMBLE_COM1=stdio");
        }
    }
}

TEST_F(Door32Test, TheOtherLines) {
    // Comm type 1 leaves the handle unused, so "0" needs no socket behind it.
    write_file("DOOR32.SYS", door32("1", "0"));
    ASSERT_EQ(load(BbsKind::Door32, ""), -1);
    EXPECT_EQ(door_info.baud_rate, 38400);
    EXPECT_EQ(door_info.user_first_name, "MARY");
    EXPECT_EQ(door_info.user_last_name, "LEE");
    EXPECT_EQ(door_info.access_level, 30);
    EXPECT_EQ(door_info.time_left, 45);
    EXPECT_EQ(door_info.node, 2);
    struct Case {
        int line;  // from 1
        const char* text;
        std::uint8_t graphics;
        std::uint8_t node;
        const char* first;  // the real name, or the alias when it is empty
    };
    // Graphics 1 to 4 give 3 and anything else gives 1; "257" must not pass as its low byte, 1. A
    // node of 0, 300 or nothing gives 1, while a leading blank is accepted.
    const Case cases[] = {
        {10, "0", 1, 2, "MARY"},    {10, "1", 3, 2, "MARY"},    {10, "2", 3, 2, "MARY"},
        {10, "3", 3, 2, "MARY"},    {10, "4", 3, 2, "MARY"},    {10, "5", 1, 2, "MARY"},
        {10, "", 1, 2, "MARY"},     {10, "ANSI", 1, 2, "MARY"}, {10, "257", 1, 2, "MARY"},
        {11, "0", 3, 1, "MARY"},    {11, "300", 3, 1, "MARY"},  {11, "", 3, 1, "MARY"},
        {11, " 12", 3, 12, "MARY"}, {6, "", 3, 2, "MLEE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + ": " + c.text);
        fresh();
        write_file("DOOR32.SYS", with_line(door32("1", "0"), c.line, c.text));
        ASSERT_EQ(load(BbsKind::Door32, ""), -1);
        EXPECT_EQ(door_info.graphics, c.graphics);
        EXPECT_EQ(door_info.node, c.node);
        EXPECT_EQ(door_info.user_first_name, c.first);
    }
}

TEST_F(Door32Test, EnigmaLayoutNeedsItsLineNamed) {
    // As ENiGMA's source writes it: CR LF, telnet with handle -1, a fixed 546 minutes.
    const std::string enigma =
        "2\r\n-1\r\n115200\r\nXibalba\r\n7\r\nBryan Ashby\r\nNuSkooler\r\n30\r\n546\r\n1\r\n3\r\n";
    // The lower-case name is found although the reader asks for DOOR32.SYS.
    write_file("door32.sys", enigma);
    testing::internal::CaptureStderr();
    EXPECT_EQ(load(BbsKind::Door32, ""), EXIT_NO_LINE);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("descriptor -1 is no descriptor"),
              std::string::npos);
    // The file stays in the directory for the second load; the door's state and the line settings
    // start anew.
    fresh();
    lines_reset();
    LineSpec connect;
    connect.kind = LineKind::connect;  // TAMBLE_COM1=connect:127.0.0.1:PORT, as its recipe has it
    connect.host = "127.0.0.1";
    connect.tcp_port = 4000;
    lines_configure(1, connect);
    ASSERT_EQ(load(BbsKind::Door32, ""), -1);
    EXPECT_FALSE(door_info.local_mode);
    EXPECT_EQ(door_info.user_first_name, "BRYAN");
    EXPECT_EQ(door_info.user_last_name, "ASHBY");
    EXPECT_EQ(door_info.time_left, 546);
    EXPECT_EQ(door_info.graphics, 3);
    EXPECT_EQ(door_info.node, 3);
    EXPECT_EQ(line_setting_text(1), "TAMBLE_COM1=connect:127.0.0.1:4000");
}

TEST_F(Door32Test, ARemoteCallWithoutAPortNamesTheControlFile) {
    // Set after SetUp, whose fresh() put 1 here. The handle itself is good, but without a port
    // number there is no line to give it to.
    door_info.com_port = 0;  // COMPORT 0
    write_file("DOOR32.SYS", door32("2", std::to_string(socket_handle())));
    testing::internal::CaptureStderr();
    EXPECT_EQ(load(BbsKind::Door32, ""), EXIT_NO_CALLER_PORT);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tamble: no COM port for a remote caller: " + dir +
                  "/DOOR32.SYS names none and TAMBLE.CTL gives COMPORT 0\n");
}

}  // namespace
