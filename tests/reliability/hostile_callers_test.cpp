// Callers who send what no terminal sends: a megabyte of random bytes, a flood of telnet
// commands, storms of escape sequences, and a caller who never reads. The door never crashes,
// its memory stays bounded, no sysop hot key ever runs on the caller's bytes, and it ends with 0
// at carrier loss or at the time limit.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <thread>

#include "game/game_file_format.h"
#include "tests/reliability/scripted_caller.h"
#include "tests/support/line_helpers.h"

namespace {

// Bytes each hostile caller sends: TAMBLE_HOSTILE_BYTES, default one megabyte.
std::size_t flood_size() {
    const char* text = std::getenv("TAMBLE_HOSTILE_BYTES");
    const long bytes = text != nullptr ? std::atol(text) : 0;
    return bytes > 0 ? static_cast<std::size_t>(bytes) : 1 << 20;
}

// Random bytes without the quit keys, so that the door takes all of them rather than ending the
// session at the first "Q" at the menu.
std::string random_bytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        do
            byte = static_cast<char>(random() & 0xFF);
        while (byte == 'q' || byte == 'Q');
    }
    return bytes;
}

// Option negotiation, subnegotiations (some never ended), doubled IACs and stray commands.
std::string telnet_flood(std::size_t size) {
    const std::string pieces[] = {
        "\xff\xfb\x01",
        "\xff\xfd\x03",
        "\xff\xfe\x18",
        "\xff\xfc\x1f",
        "\xff\xfa\x18\x00xterm\xff\xf0",
        "\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0",
        "\xff\xff",
        "\xff\xf1",
        "\xff\xf4",
        "\xff\xfa\x01" + std::string(200, 'x'),
        "\r\n",
        "\r\x00",
        "\xff\xf0",
        "\xff",
    };
    std::mt19937 random(7);
    std::string flood;
    while (flood.size() < size)
        flood += pieces[random() % std::size(pieces)];
    return flood;
}

// Escape alone, half sequences, long parameter lists, ALT-letter look-alikes of the sysop's hot
// keys (ESC c, ESC d, ESC h, ESC i) and cursor keys.
std::string escape_storm(std::size_t size) {
    const std::string pieces[] = {
        "\x1b",
        "\x1b[",
        "\x1b[A",
        "\x1b[B",
        "\x1b[1;2;3;4;5;6;7;8;9;10;11H",
        "\x1b"
        "c",
        "\x1b"
        "d",
        "\x1b"
        "h",
        "\x1b"
        "i",
        "\x1b[" + std::string(300, '9'),
        "\x1bO",
        "\x1b[M",
        "\x1b[2J",
        "\x1b\x1b",
        "\x1b[?25l",
        std::string(1, '\0') + "\x2e",  // the PC's ALT-C as a caller might fake it
    };
    std::mt19937 random(11);
    std::string storm;
    while (storm.size() < size)
        storm += pieces[random() % std::size(pieces)];
    return storm;
}

// What the caller would see if a sysop's hot key ran.
void expect_no_hot_key(const std::string& output) {
    for (const char* text : {"Chat mode enabled", "Sysop dropping to Dos", "Sysop using system"})
        EXPECT_EQ(output.find(text), std::string::npos) << text;
}

class HostileCaller : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.write("TAMBLE.CFG", settings_file(500, 30));
        dir_.write("TAMBLE.TIM", "3\r\n");
        dir_.write("TAMBLE.USR", format_players(default_players()));
        dir_.write("TOP10.DAT", format_top_ten(default_top_ten()));
        dir_.write("TAMBLE.WIN", format_winners(default_winners(" N/A")));
    }
    // The peak memory of a door, its console on a terminal, whose caller goes to the menu and
    // hangs up.
    long quiet_peak_kib() {
        dir_.remote_setup();
        DoorOptions options;
        options.console = true;
        options.env = {"ASAN_OPTIONS=quarantine_size_mb=4"};  // as the floods below
        DoorProcess door(dir_, options);
        ScriptedCaller caller(door, {});
        EXPECT_TRUE(caller.play_until(Wait::menu));
        door.hang_up();
        EXPECT_EQ(door.wait_exit(), 0);
        return door.peak_rss_kib();
    }
    DoorDirectory dir_;
};

struct Flood {
    const char* name;
    std::string bytes;
    bool telnet;
};

TEST_F(HostileCaller, FloodsEndAtCarrierLossWithoutACrashOrAHotKeyAndInBoundedMemory) {
    const long quiet_peak = quiet_peak_kib();
    const Flood floods[] = {
        {"random bytes", random_bytes(flood_size(), 1), false},
        {"random bytes on telnet", random_bytes(flood_size(), 2), true},
        {"telnet commands", telnet_flood(flood_size()), true},
        {"escape storm", escape_storm(flood_size()), false},
    };
    for (const Flood& flood : floods) {
        SCOPED_TRACE(flood.name);
        dir_.remote_setup();
        DoorOptions options;
        options.telnet = flood.telnet;
        options.console = true;  // a sysop watching, whose hot keys exist
        // Under AddressSanitizer the memory a door frees waits in its quarantine: a flood taken
        // at full speed would fill that, which is the sanitizer's memory, not the door's.
        options.env = {"ASAN_OPTIONS=quarantine_size_mb=4"};
        DoorProcess door(dir_, options);
        ScriptedCaller caller(door, {});
        ASSERT_TRUE(caller.play_until(Wait::instructions_question));
        for (std::size_t at = 0; at < flood.bytes.size() && door.running(); at += 4096)
            door.type(flood.bytes.substr(at, 4096));
        door.hang_up();
        const int code = door.wait_exit();
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(
            same_terminal_settings(door.console_settings(), door.console_settings_before()));
        expect_no_hot_key(door.output());
        std::string key = std::string("peak_rss_kib_") + flood.name;
        std::replace(key.begin(), key.end(), ' ', '_');
        RecordProperty(key, std::to_string(door.peak_rss_kib()));
        RecordProperty("peak_rss_kib_quiet", std::to_string(quiet_peak));
        // A flood may play, buffer and throw away; it must not pile up.
        EXPECT_LT(door.peak_rss_kib(), quiet_peak + 16 * 1024)
            << "quiet door " << quiet_peak << " KiB";
        for (const char* file : {"TAMBLE.USR", "TOP10.DAT", "TAMBLE.WIN"}) {
            PlayerList players;
            TopTenList top_ten;
            WinnerList winners;
            const std::string contents = dir_.read(file);
            const int error = std::string(file) == "TAMBLE.USR"  ? parse_players(contents, players)
                              : std::string(file) == "TOP10.DAT" ? parse_top_ten(contents, top_ten)
                                                                 : parse_winners(contents, winners);
            EXPECT_EQ(error, 0) << file;
        }
    }
}

TEST_F(HostileCaller, ACallerWhoNeverReadsIsTakenForGoneOnceTheLineStalls) {
    dir_.remote_setup();
    DoorProcess door(dir_, {});
    ScriptedCaller caller(door, {});
    ASSERT_TRUE(caller.play_until(Wait::menu));
    // The instructions, again and again, into a line that nobody empties.
    door.type_without_reading(std::string(2000, 'i'), 20s);
    EXPECT_EQ(door.wait_exit(60s, false), 0);
}

TEST_F(HostileCaller, ACallerWhoSitsAtThePromptIsEndedByTheTimeLimit) {
    dir_.remote_setup("JOHN", "SMITH", false, 2);
    DoorProcess door(dir_, {});
    ScriptedCaller caller(door, {});
    ASSERT_TRUE(caller.play_until(Wait::menu));
    EXPECT_TRUE(door.wait_for("(*** Time limit exceeded ***)", 60s));
    EXPECT_EQ(door.wait_exit(), 0);
}

// A telnet client's answers to the probe of a listen: line, however hostile, never hold up the
// first screen: the probe takes its second, passes on a few keys' worth of what came, and the door
// reaches its first question. At the real clock rate, since what is measured is the probe's own
// wait; before the probe was bounded, each of these kept the caller waiting for minutes.
TEST_F(HostileCaller, NoAnswerToTheProbeOfAListenLineHoldsUpTheFirstScreen) {
    const std::string iac_will_ttype = "\xff\xfb\x18";
    const std::string ttype_is = "\xff\xfa\x18\x00";
    struct Answer {
        const char* name;
        std::string bytes;  // sent once the door asks for the terminal's name
    };
    const Answer answers[] = {
        {"100 KB terminal name", ttype_is + std::string(100 * 1024, 'x') + "\xff\xf0"},
        {"oversized cursor reports",
         [] {
             std::string reports;
             while (reports.size() < 4096)
                 reports += "\x1b[" + std::string(30, '9') + ";1R";
             return reports;
         }()},
        {"a cursor report that never ends", "\x1b[" + std::string(2200, '1')},
    };
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.name);
        dir_.remote_setup();
        const ReservedTcpPort reserved;
        DoorOptions options;
        options.caller = false;
        options.com1 = "listen:127.0.0.1:" + std::to_string(reserved.number());
        options.clock_rate = 1;
        DoorProcess door(dir_, options);
        int caller = -1;
        const auto connect_by = std::chrono::steady_clock::now() + 30s;
        while (caller < 0 && std::chrono::steady_clock::now() < connect_by && door.running()) {
            caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(reserved.number());
            if (connect(caller, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                close(caller);
                caller = -1;
                std::this_thread::sleep_for(10ms);
            }
        }
        ASSERT_GE(caller, 0) << "the door never listened";
        static_cast<void>(!write(caller, iac_will_ttype.data(), iac_will_ttype.size()));
        std::thread sender([&] {
            for (std::size_t at = 0; at < answer.bytes.size();) {
                const ssize_t n = write(caller, answer.bytes.data() + at, answer.bytes.size() - at);
                if (n <= 0) return;
                at += static_cast<std::size_t>(n);
            }
        });
        std::string seen;
        const auto bound = std::chrono::steady_clock::now() + 20s;
        while (seen.find("Instructions? (y/N): ") == std::string::npos &&
               std::chrono::steady_clock::now() < bound) {
            pollfd p{caller, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buffer[4096];
            const ssize_t n = read(caller, buffer, sizeof buffer);
            if (n <= 0) break;
            seen.append(buffer, static_cast<std::size_t>(n));
        }
        EXPECT_NE(seen.find("Instructions? (y/N): "), std::string::npos)
            << "no first question within 20 s; " << seen.size() << " bytes came";
        shutdown(caller, SHUT_RDWR);
        sender.join();
        close(caller);
        EXPECT_EQ(door.wait_exit(60s, false), 0);
    }
}

}  // namespace
