// What a caller's line brings and takes, through the real door: the leftovers of a host's own
// prompt never stall the first screen, a paste of any size is taken whole, and the door's last
// words reach a host that stops relaying the moment the door ends.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <string>
#include <thread>

#include "tests/reliability/door_process.h"

namespace {

using namespace std::literals;

// A host that takes the CR of a caller's CR NUL (or CR LF) for its own menu hands the door the
// rest; a cooked terminal has turned that CR into a LF before the door makes it raw.
TEST(TypeAhead, AHostsLeftoverNulNeverStallsTheFirstScreen) {
    for (const char* profile : {"cp437", "vt", "utf8", "ascii", "auto"}) {
        for (const std::string& typed : {"\0"s, "\r\0"s, "\n\0"s}) {
            DoorDirectory dir;
            dir.remote_setup();
            DoorOptions options;
            options.caller_on_stdio_pty = true;
            options.com1 = "stdio,"s + profile;
            options.type_ahead = typed;
            DoorProcess door(dir, options);
            const std::string what = profile + " after "s + testing::PrintToString(typed);
            EXPECT_TRUE(door.wait_for("Instructions? (y/N): ")) << what << "\n" << door.output();
            EXPECT_EQ(door.output().find("Inactivity"), std::string::npos) << what;
            door.hang_up();
            EXPECT_EQ(door.wait_exit(), 0) << what;
        }
    }
}

// A host that relays the door's line to its caller until the door ends, and not a byte after.
std::string relayed_until_the_door_ends(DoorProcess& door) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (door.running() && std::chrono::steady_clock::now() < deadline) {
        door.read_available();
        std::this_thread::sleep_for(5ms);
    }
    return door.output();
}

// The door's last line reaches a host that stops relaying the moment the door ends, on a pty and
// on a socket, for every end the door gives itself.
TEST(LastWords, ReachAHostThatStopsRelayingWhenTheDoorEnds) {
    struct End {
        const char* name;
        std::string control_extra;
        int minutes_left;
        const char* last_line;
    };
    const End ends[] = {
        {"inactivity", "INACTIVITY 1\r\n", 60, "(*** Inactivity time-out ***)"},
        {"time limit", "", 1, "(*** Time limit exceeded ***)"},
    };
    for (const End& end : ends) {
        for (const bool on_pty : {true, false}) {
            DoorDirectory dir;
            dir.remote_setup("JOHN", "SMITH", false, end.minutes_left);
            dir.write("TAMBLE.CTL", dir.read("TAMBLE.CTL") + end.control_extra);
            DoorOptions options;
            options.caller_on_stdio_pty = on_pty;
            if (on_pty) options.com1 = "stdio";
            DoorProcess door(dir, options);
            const std::string seen = relayed_until_the_door_ends(door);
            EXPECT_NE(seen.find(end.last_line), std::string::npos)
                << end.name << (on_pty ? " on a pty" : " on a socket") << "\n"
                << testing::PrintToString(seen.substr(seen.size() > 300 ? seen.size() - 300 : 0));
            EXPECT_EQ(door.wait_exit(), 0) << end.name;
        }
    }
}

// auto: a terminal that answers the cursor probe a byte per column speaks ANSI but not UTF-8 and
// gets vt (its clear as ESC [ H ESC [ 2 J); a silent one keeps cp437 (a form feed). The log says
// which.
TEST(AutoProfile, AnAnsiTerminalGetsVtAndASilentOneCp437) {
    for (const bool answers : {true, false}) {
        DoorDirectory dir;
        dir.remote_setup();
        DoorOptions options;
        options.com1 = "fd:3,auto";
        options.clock_rate = 1;  // the probe's second at the real pace: time to answer it
        DoorProcess door(dir, options);
        if (answers) {
            ASSERT_TRUE(door.wait_for("\x1b[6n")) << door.output();
            ASSERT_TRUE(door.wait_for("\x1b[6n")) << door.output();
            door.type("\x1b[5;1R\x1b[5;3R");
        }
        ASSERT_TRUE(door.wait_for("Instructions? (y/N): ")) << door.output();
        const std::string& seen = door.output();
        const std::string word = answers ? "vt" : "cp437";
        EXPECT_EQ(seen.find("\f") == std::string::npos, answers) << word;
        EXPECT_EQ(seen.find("\x1b[H\x1b[2J") != std::string::npos, answers) << word;
        door.hang_up();
        EXPECT_EQ(door.wait_exit(), 0);
        EXPECT_NE(dir.read("TAMBLE.LOG").find("terminal profile auto chose " + word),
                  std::string::npos)
            << dir.read("TAMBLE.LOG");
    }
}

// At the bet line every key is echoed: a digit as itself, a backspace as its erasing echo. A
// paste of 40 KB of them (ten reads' worth of the line's queue and more) is echoed key for key.
TEST(Paste, OfFortyKilobytesIsTakenKeyForKey) {
    for (const char* com1 : {"fd:3", "fd:3,telnet", "fd:3,vt"}) {
        DoorDirectory dir;
        dir.remote_setup();
        DoorOptions options;
        options.com1 = com1;
        options.telnet = std::string(com1).find("telnet") != std::string::npos;
        DoorProcess door(dir, options);
        ASSERT_TRUE(door.wait_for("Instructions? (y/N): ")) << com1 << door.output();
        door.type("n");
        ASSERT_TRUE(door.wait_for("]uit: ")) << com1 << door.output();
        door.type("p");
        ASSERT_TRUE(door.wait_for("]hange Card: ")) << com1 << door.output();
        std::string paste;
        for (int i = 0; i < 20000; ++i)
            paste += "7\b";
        door.type(paste + "END");
        const std::size_t start = door.output().size();
        EXPECT_TRUE(door.wait_for("END")) << com1;
        const std::string echoed = door.output().substr(start);
        std::string expected;
        for (int i = 0; i < 20000; ++i)
            expected += "7\b \b";
        EXPECT_EQ(echoed.find(expected + "END"), 0u)
            << com1 << ": " << echoed.size() << " bytes echoed of " << expected.size() + 3
            << testing::PrintToString(echoed.substr(echoed.size() > 200 ? echoed.size() - 200 : 0));
        door.hang_up();
        EXPECT_EQ(door.wait_exit(), 0) << com1;
    }
}

// A local logon that nothing can answer (no console, and the caller's line is no part of a local
// logon) ends at once and says why, on standard error and in the log.
TEST(UnanswerableDoor, ALocalLogonWithoutAConsoleEndsAtOnce) {
    for (const char* control : {"", "BBSTYPE LOCAL\r\n", "BBSTYPE SYSOP\r\n"}) {
        DoorDirectory dir;
        dir.write("TAMBLE.CTL", control);
        DoorOptions options;
        options.error_file = dir.file("stderr.txt");
        DoorProcess door(dir, options);
        EXPECT_EQ(door.wait_exit(), 10) << testing::PrintToString(control);
        const std::string said = "nobody can answer a local logon";
        EXPECT_NE(dir.read("stderr.txt").find(said), std::string::npos) << dir.read("stderr.txt");
        EXPECT_NE(dir.read("TAMBLE.LOG").find(said), std::string::npos) << dir.read("TAMBLE.LOG");
    }
}

// At the console, a local logon nobody answers ends by the inactivity rule, as any key wait does.
TEST(UnanswerableDoor, ALocalLogonNobodyAnswersEndsByInactivity) {
    DoorDirectory dir;
    dir.write("TAMBLE.CTL", "BBSTYPE LOCAL\r\nINACTIVITY 1\r\n");
    DoorOptions options;
    options.caller = false;
    options.console = true;
    DoorProcess door(dir, options);
    EXPECT_EQ(door.wait_exit(), 0);
    EXPECT_NE(dir.read("TAMBLE.LOG").find("local logon: no answer within 1 minute"),
              std::string::npos)
        << dir.read("TAMBLE.LOG");
}

// A free TCP port on the loopback, as the kernel hands one out.
int free_loopback_port() {
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        std::abort();
    close(probe);
    return ntohs(address.sin_port);
}

// A caller on the door's own listen: line who answers the terminal probe with floods: a
// terminal name of 100 KB, and cursor-position reports kilobytes long.
class HostileTelnetCaller {
  public:
    explicit HostileTelnetCaller(int port) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (fd_ < 0 && std::chrono::steady_clock::now() < deadline) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                fd_ = fd;
            } else {
                close(fd);
                std::this_thread::sleep_for(20ms);
            }
        }
    }
    ~HostileTelnetCaller() {
        if (fd_ >= 0) close(fd_);
    }
    bool connected() const { return fd_ >= 0; }
    // Reads and answers until `text` has come or the bound passes; whether it came.
    bool answer_until(const std::string& text, std::chrono::milliseconds bound) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (seen_.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            char buffer[65536];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) return false;
            seen_.append(buffer, static_cast<std::size_t>(n));
            answer();
        }
        return true;
    }

  private:
    void answer() {
        const std::string do_ttype = "\xff\xfd\x18", ttype_send = "\xff\xfa\x18\x01\xff\xf0";
        for (std::size_t at; (at = seen_.find(do_ttype, answered_)) != std::string::npos;) {
            send_all("\xff\xfb\x18");
            answered_ = at + do_ttype.size();
        }
        for (std::size_t at; (at = seen_.find(ttype_send, answered_)) != std::string::npos;) {
            send_all("\xff\xfa\x18\x00" + std::string(100 * 1024, 'X') + "\xff\xf0");
            answered_ = at + ttype_send.size();
        }
        for (std::size_t at; (at = seen_.find("\x1b[6n", answered_)) != std::string::npos;) {
            send_all("\x1b[" + std::string(3000, '9') + ";1R");
            answered_ = at + 4;
        }
    }
    void send_all(const std::string& bytes) {
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }
    int fd_ = -1;
    std::string seen_;
    std::size_t answered_ = 0;
};

// The probe of the caller's terminal is bounded in time and in bytes whatever the caller answers:
// the first screen comes within the probe's second (the bound here leaves room for a busy
// machine; an unbounded probe took tens of seconds).
TEST(TerminalProbe, IsBoundedWhateverTheCallerAnswers) {
    DoorDirectory dir;
    dir.remote_setup();
    const int port = free_loopback_port();
    DoorOptions options;
    options.caller = false;
    options.com1 = "listen:127.0.0.1:" + std::to_string(port) + ",auto";
    options.clock_rate = 1;
    DoorProcess door(dir, options);
    HostileTelnetCaller caller(port);
    ASSERT_TRUE(caller.connected());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(caller.answer_until("Instructions? (y/N): ", 30s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    door.signal(SIGTERM);
    door.wait_exit();
}

}  // namespace
