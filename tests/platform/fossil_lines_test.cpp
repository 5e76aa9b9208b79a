// The FOSSIL service over real lines: a socketpair, telnet on it, a pty standing in for a serial
// cable, a listen line with a TCP client, nothing attached, and malformed settings.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/fossil/int14.h"
#include "platform/hardware/cpu.h"
#include "platform/hardware/machine.h"
#include "platform/lines/lines.h"
#include "platform/process.h"
#include "platform/terminal_profile.h"
#include "tests/support/line_helpers.h"
#include "tests/support/lines_fixture.h"

namespace {

std::string read_some(int fd, std::size_t count) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
        char buffer[256];
        const ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - got.size()));
        if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
        if (n == 0) break;
    }
    return got;
}

void write_all(int fd, const std::string& bytes) {
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

class FossilLines : public LinesFixture {
  protected:
    int socket_line(int port, bool telnet, std::optional<TerminalProfile> profile = std::nullopt) {
        int pair[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        LineSpec spec;
        spec.kind = LineKind::fd;
        spec.fd = pair[0];
        spec.telnet = telnet;
        spec.profile = profile;
        lines_configure(port, spec);
        fds.push_back(pair[0]);
        fds.push_back(pair[1]);
        return pair[1];
    }
};

TEST_F(FossilLines, SocketLineCarriesBytesAndLosesCarrierAtHangUp) {
    const int caller = socket_line(1, false);
    const Registers init = fossil(0x04);
    EXPECT_EQ(init.ax, 0x1954);
    EXPECT_EQ(fossil(0x03).ax, 0x6088);  // room, all sent, carrier, bit 3
    for (char c : std::string("Hello\xff"))
        fossil(0x01, 0, static_cast<std::uint8_t>(c));
    fossil(0x08);
    EXPECT_EQ(read_some(caller, 6), "Hello\xff");

    // The port layer's key check reads bit 0 of the status without the interrupt: it must give
    // the same answer whenever the input stands still.
    EXPECT_FALSE(int14_input_waiting(0));
    write_all(caller, "ab");
    ASSERT_TRUE(wait_for([] { return fossil(0x03).ah() & 0x01; }));
    EXPECT_EQ(fossil(0x02).al(), 'a');
    ASSERT_TRUE(wait_for([] { return fossil(0x03).ah() & 0x01; }));
    EXPECT_TRUE(int14_input_waiting(0));
    fossil(0x0A);
    EXPECT_FALSE(fossil(0x03).ah() & 0x01);
    EXPECT_FALSE(int14_input_waiting(0));
    EXPECT_FALSE(int14_input_waiting(7));  // no such port

    shutdown(caller, SHUT_RDWR);
    ASSERT_TRUE(wait_for([] { return !(fossil(0x03).al() & 0x80); }));
    fossil(0x01, 0, 'x');  // goes nowhere and returns
    fossil(0x08);
    EXPECT_EQ(fossil(0x02).ah() & 0x80, 0x80);  // nothing will come: the wait ends
    fossil(0x05);
}

// An escape held from one read adds its byte to the next, which may fill the whole queue: that
// key waits behind the queue instead of being lost.
TEST_F(FossilLines, AReadThatFillsTheQueueBehindAHeldEscapeLosesNoKey) {
    const int caller = socket_line(1, false);
    ASSERT_EQ(fossil(0x04).ax, 0x1954);
    write_all(caller, "\x1b");
    // The line has read the escape when its socket holds nothing more.
    ASSERT_TRUE(wait_for([&] {
        int unread = 0;
        return ioctl(fds[fds.size() - 2], FIONREAD, &unread) == 0 && unread == 0;
    }));
    write_all(caller, std::string(4096, 'x'));
    std::string got;
    while (got.size() < 4097 && wait_for([] { return fossil(0x03).ah() & 0x01; }))
        got.push_back(static_cast<char>(fossil(0x02).al()));
    EXPECT_EQ(got, "\x1b" + std::string(4096, 'x'));
    fossil(0x05);
}

// Function 19h: the run goes out whole and in order, straight from the program while the stream
// takes it and through the device thread once it is full; the line's profile and telnet's IAC
// doubling apply as to single bytes; without a carrier a block is taken and goes nowhere.
TEST_F(FossilLines, WriteBlockCarriesRunsInOrder) {
    const struct {
        bool telnet;
        TerminalProfile profile;
    } cases[] = {{false, TerminalProfile::cp437},
                 {true, TerminalProfile::cp437},
                 {false, TerminalProfile::utf8},
                 {true, TerminalProfile::vt}};
    for (const auto& c : cases) {
        const bool telnet = c.telnet;
        SCOPED_TRACE(std::string(telnet ? "telnet " : "plain ") +
                     std::string(terminal_profile_word(c.profile)));
        hardware_reset();
        const int caller = socket_line(1, telnet, c.profile);
        ASSERT_EQ(fossil(0x04).ax, 0x1954);
        if (telnet) {
            EXPECT_EQ(read_some(caller, 6), "\xff\xfb\x01\xff\xfb\x03");
        }
        std::string run;
        for (int i = 0; i < 3000; ++i)
            run.push_back(static_cast<char>(i * 7 % 256));  // every byte value, IAC among them
        std::string sent, profiled, expected;
        for (int i = 0; i < 200; ++i)
            sent += run;
        ProfileEncoder(c.profile).encode(sent, profiled);
        for (char b : profiled) {
            if (telnet && b == '\xff') expected.push_back(b);
            expected.push_back(b);
        }
        std::string got;
        std::thread reader([&] { got = read_some(caller, expected.size()); });
        std::size_t at = 0;
        // Blocks small and as big as CX takes, so that the stream also stops in a long one.
        for (int call = 0; at < sent.size(); ++call) {
            const std::size_t block = call % 2 == 0 ? 4096 : 0xFFFF;
            Registers r;
            r.set_ah(0x19);
            r.cx = static_cast<std::uint16_t>(std::min(block, sent.size() - at));
            r.es_di = reinterpret_cast<std::uint8_t*>(sent.data() + at);
            int14(r);
            ASSERT_LE(r.ax, r.cx);
            if (r.ax == 0) fossil(0x01, 0, static_cast<std::uint8_t>(sent[at++]));
            at += r.ax;
        }
        fossil(0x08);
        reader.join();
        EXPECT_TRUE(got == expected) << got.size() << " of " << expected.size() << " bytes";

        shutdown(caller, SHUT_RDWR);
        ASSERT_TRUE(wait_for([] { return !(fossil(0x03).al() & 0x80); }));
        Registers r;
        r.set_ah(0x19);
        r.cx = 3;
        r.es_di = reinterpret_cast<std::uint8_t*>(sent.data());
        int14(r);
        EXPECT_EQ(r.ax, 3);
    }
}

TEST_F(FossilLines, TelnetNegotiatesAndStripsCommands) {
    const int caller = socket_line(2, true);
    EXPECT_EQ(fossil(0x04, 1).ax, 0x1954);
    EXPECT_EQ(read_some(caller, 6), "\xff\xfb\x01\xff\xfb\x03");
    write_all(caller, "\xff\xfd\x18k\r\n");  // DO TERMINAL-TYPE, a key and Enter
    EXPECT_EQ(read_some(caller, 3), "\xff\xfc\x18");
    std::string got;
    ASSERT_TRUE(wait_for([&] {
        while (fossil(0x03, 1).ah() & 0x01)
            got.push_back(static_cast<char>(fossil(0x02, 1).al()));
        return got.size() >= 2;
    }));
    EXPECT_EQ(got, "k\r");
    fossil(0x01, 1, 0xFF);
    fossil(0x08, 1);
    EXPECT_EQ(read_some(caller, 2), "\xff\xff");
}

// A caller who floods option requests and reads nothing fills the line's output queue with
// replies. Every reply and every doubled data 0xFF goes in whole or not at all: once the caller
// reads, the stream holds only whole commands, and the program's own bytes all arrive in order.
TEST_F(FossilLines, AReplyFloodIntoAFullQueueNeverCutsACommand) {
    const int caller = socket_line(3, true);
    const int small = 4096;  // kernel buffers that fill at once, so the line's queue fills too
    setsockopt(fds[fds.size() - 2], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(caller, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ASSERT_EQ(fossil(0x04, 2).ax, 0x1954);
    std::string flood;
    for (int i = 0; i < 40000; ++i)
        flood += "\xff\xfd\x18";  // DO TERMINAL-TYPE, answered with WONT each time
    flood += "k";
    // The program's own bytes first, doubled 0xFF among them; a blocking send in the middle of
    // the flood would wait for room that only the caller's reading gives.
    std::string program_bytes;
    for (int i = 0; i < 64; ++i) {
        program_bytes += i % 2 ? '\xff' : 'A';
        fossil(0x01, 2, static_cast<std::uint8_t>(program_bytes.back()));
    }
    std::size_t sent = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(fossil(0x03, 2).ah() & 0x01)) {  // until the "k" after the flood has come through
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        const ssize_t n = sent < flood.size()
                              ? send(caller, flood.data() + sent,
                                     std::min<std::size_t>(600, flood.size() - sent), MSG_DONTWAIT)
                              : -1;
        if (n > 0)
            sent += static_cast<std::size_t>(n);
        else
            cpu_halt(1);
    }
    ASSERT_EQ(fossil(0x02, 2).al(), 'k');
    // The caller reads again; the program ends with a mark.
    std::string stream;
    const std::string mark = "END";
    std::size_t marked = 0;
    while (stream.size() < mark.size() || stream.compare(stream.size() - 3, 3, mark) != 0) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        char buffer[4096];
        const ssize_t n = recv(caller, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) stream.append(buffer, static_cast<std::size_t>(n));
        if (marked < mark.size() && (fossil(0x03, 2).ah() & 0x20))
            fossil(0x01, 2, static_cast<std::uint8_t>(mark[marked++]));
        if (n <= 0) cpu_halt(1);
    }
    std::string data;
    std::size_t replies = 0;
    for (std::size_t i = 0; i < stream.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(stream[i]);
        if (byte != 0xFF) {
            data += stream[i];
            continue;
        }
        ASSERT_LT(i + 1, stream.size()) << "a lone IAC at the end";
        const auto next = static_cast<std::uint8_t>(stream[i + 1]);
        if (next == 0xFF) {
            data += '\xff';
            ++i;
            continue;
        }
        ASSERT_GE(next, 0xFB) << "IAC followed by " << int(next) << " at " << i;
        ASSERT_LT(i + 2, stream.size()) << "a reply cut at the end";
        const std::string command = stream.substr(i, 3);
        EXPECT_TRUE(command == "\xff\xfb\x01" || command == "\xff\xfb\x03" ||
                    command == "\xff\xfc\x18")
            << "a cut reply at " << i;
        ++replies;
        i += 2;
    }
    EXPECT_EQ(data, program_bytes + mark);
    EXPECT_GT(replies, 2u);
    EXPECT_GT(program_bytes.size(), 0u);
}

TEST_F(FossilLines, NothingAttachedAnswersNoInit) {
    LineSpec none;
    none.kind = LineKind::none;
    lines_configure(1, none);
    EXPECT_NE(fossil(0x04).ax, 0x1954);
    EXPECT_EQ(fossil(0x03).al(), 0x08);
    EXPECT_NE(fossil(0x04, 7).ax, 0x1954);  // no fifth port
    fossil(0x01, 0, 'x');
    fossil(0x08);
}

TEST_F(FossilLines, PtyStandsInForASerialCable) {
    int master = -1, slave = -1;
    char name[64];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    fds.push_back(master);
    fds.push_back(slave);
    LineSpec spec;
    spec.kind = LineKind::tty;
    spec.path = name;
    lines_configure(1, spec);
    EXPECT_EQ(fossil(0x04).ax, 0x1954);
    fossil(0x00, 0, 0xA3);  // 2400 bps, 8N1
    termios mode{};
    ASSERT_EQ(tcgetattr(slave, &mode), 0);
    EXPECT_EQ(cfgetospeed(&mode), B2400);
    EXPECT_FALSE(mode.c_cflag & HUPCL);  // closing keeps DTR up
    EXPECT_FALSE(mode.c_lflag & (ICANON | ECHO));
    EXPECT_TRUE(fossil(0x03).al() & 0x80);  // a pty has no modem lines: carrier is the stream

    write_all(master, "R");
    ASSERT_TRUE(wait_for([] { return fossil(0x03).ah() & 0x01; }));
    EXPECT_EQ(fossil(0x02).al(), 'R');
    fossil(0x01, 0, '\n');  // no output translation on a raw line
    fossil(0x08);
    EXPECT_EQ(read_some(master, 1), "\n");

    close(master);
    fds.erase(fds.begin() + static_cast<long>(fds.size()) - 2);
    close(slave);
    fds.pop_back();
    EXPECT_TRUE(wait_for([] { return !(fossil(0x03).al() & 0x80); }));
}

// The port a listen test hands the door stays its own until the door listens there: a parallel
// test's bind or outgoing connection cannot take it, and a connection to it is refused.
TEST(ReservedTcpPort, NobodyElseTakesItAndConnectionsAreRefused) {
    const ReservedTcpPort reserved;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(reserved.number());
    const int other = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_NE(bind(other, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(errno, EADDRINUSE);
    close(other);
    const int caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_NE(connect(caller, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(errno, ECONNREFUSED);
    close(caller);
}

TEST_F(FossilLines, ListenLineTakesOneTelnetConnection) {
    const ReservedTcpPort reserved;
    const std::uint16_t tcp_port = reserved.number();
    LineSpec spec;
    spec.kind = LineKind::listen;
    spec.host = "127.0.0.1";
    spec.tcp_port = tcp_port;
    spec.telnet = true;
    spec.profile = TerminalProfile::cp437;  // no terminal detection before the caller's bytes
    lines_configure(4, spec);

    int client = -1;
    std::thread caller([&] {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(tcp_port);
        for (int attempt = 0; attempt < 2000; ++attempt) {
            const int s = socket(AF_INET, SOCK_STREAM, 0);
            if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                client = s;
                return;
            }
            close(s);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const Registers init = fossil(0x04, 3);  // waits here for the caller
    caller.join();
    ASSERT_GE(client, 0);
    fds.push_back(client);
    EXPECT_EQ(init.ax, 0x1954);
    EXPECT_EQ(read_some(client, 6), "\xff\xfb\x01\xff\xfb\x03");
    write_all(client, "x");
    ASSERT_TRUE(wait_for([] { return fossil(0x03, 3).ah() & 0x01; }));
    EXPECT_EQ(fossil(0x02, 3).al(), 'x');

    // De-initialising and initialising again (the sysop's shell) keeps the same connection.
    fossil(0x05, 3);
    EXPECT_EQ(fossil(0x04, 3).ax, 0x1954);
    fossil(0x01, 3, 'y');
    fossil(0x08, 3);
    EXPECT_EQ(read_some(client, 1), "y");
    shutdown(client, SHUT_RDWR);
    EXPECT_TRUE(wait_for([] { return !(fossil(0x03, 3).al() & 0x80); }));
}

TEST_F(FossilLines, TheProfileTurnsTheBytesAtTheLinesEndAndTheKeysAtItsStart) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    fds.push_back(pair[0]);
    fds.push_back(pair[1]);
    LineSpec spec;
    spec.kind = LineKind::fd;
    spec.fd = pair[0];
    spec.telnet = true;
    spec.profile = TerminalProfile::utf8;
    lines_configure(1, spec);
    ASSERT_EQ(fossil(0x04).ax, 0x1954);
    EXPECT_EQ(read_some(pair[1], 6), "\xff\xfb\x01\xff\xfb\x03");
    for (char c : std::string("\x0c\xc9\xff"))
        fossil(0x01, 0, static_cast<std::uint8_t>(c));
    fossil(0x08);
    EXPECT_EQ(read_some(pair[1], 12), "\x1b[H\x1b[2J\u2554\u00a0");
    // DEL, CR LF and an arrow split over two writes; then a lone escape, a key of its own.
    write_all(pair[1], "5\x7f\r\n\x1b[");
    write_all(pair[1], "A\x1b");
    std::string keys;
    ASSERT_TRUE(wait_for([&] {
        while (fossil(0x03).ah() & 0x01)
            keys.push_back(static_cast<char>(fossil(0x02).al()));
        return keys.size() >= 7;
    }));
    EXPECT_EQ(keys, "5\x08\r\x1b[A\x1b");
}

// A listening socket on the loopback address, as a BBS opens one for a door to connect to.
int loopback_listener(std::uint16_t& tcp_port) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 1) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        close(s);
        return -1;
    }
    tcp_port = ntohs(a.sin_port);
    return s;
}

TEST_F(FossilLines, ConnectLineReachesTheBbsSocket) {
    for (const bool telnet : {false, true}) {
        SCOPED_TRACE(telnet ? "telnet" : "plain");
        hardware_reset();
        std::uint16_t tcp_port = 0;
        const int listener = loopback_listener(tcp_port);
        ASSERT_GE(listener, 0);
        fds.push_back(listener);
        LineSpec spec;
        spec.kind = LineKind::connect;
        spec.host = "127.0.0.1";
        spec.tcp_port = tcp_port;
        spec.telnet = telnet;
        lines_configure(1, spec);
        EXPECT_EQ(fossil(0x04).ax, 0x1954);  // the connection is made here
        const int bbs = accept(listener, nullptr, nullptr);
        ASSERT_GE(bbs, 0);
        fds.push_back(bbs);
        if (telnet) {
            EXPECT_EQ(read_some(bbs, 6), "\xff\xfb\x01\xff\xfb\x03");
        }
        write_all(bbs, "k");
        ASSERT_TRUE(wait_for([] { return fossil(0x03).ah() & 0x01; }));
        EXPECT_EQ(fossil(0x02).al(), 'k');
        fossil(0x01, 0, 0xFF);
        fossil(0x08);
        EXPECT_EQ(read_some(bbs, telnet ? 2 : 1), telnet ? "\xff\xff" : "\xff");
        // The BBS closing its end is carrier loss, as on every line.
        shutdown(bbs, SHUT_RDWR);
        EXPECT_TRUE(wait_for([] { return !(fossil(0x03).al() & 0x80); }));
    }
}

TEST_F(FossilLines, ConnectLineThatIsRefusedSaysWhy) {
    const ReservedTcpPort reserved;  // nobody listens there
    const std::uint16_t tcp_port = reserved.number();
    LineSpec spec;
    spec.kind = LineKind::connect;
    spec.host = "127.0.0.1";
    spec.tcp_port = tcp_port;
    lines_configure(2, spec);
    EXPECT_NE(fossil(0x04, 1).ax, 0x1954);
    const std::string port = std::to_string(tcp_port);
    EXPECT_EQ(line_failure(2), "TAMBLE_COM2=connect:127.0.0.1:" + port +
                                   ": connect to 127.0.0.1 port " + port + ": Connection refused");
}

TEST_F(FossilLines, MalformedSettingIsReportedAndLeavesNothingAttached) {
    setenv("TAMBLE_COM2", "fd:seven", 1);
    lines_reset();
    lines_init();
    unsetenv("TAMBLE_COM2");
    // Said by the program that uses the port, once: not at start-up for a port nobody uses.
    const std::string said = line_failure(2);
    EXPECT_NE(said.find("TAMBLE_COM2=\"fd:seven\""), std::string::npos) << said;
    ASSERT_EQ(lines_problems().size(), 1u);
    EXPECT_NE(fossil(0x04, 1).ax, 0x1954);
    EXPECT_FALSE(line_uses_stdio(2));
    EXPECT_TRUE(line_uses_stdio(1));  // unset: standard input/output
}

}  // namespace
