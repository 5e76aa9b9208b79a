// Callers who send what no terminal sends: a megabyte of random bytes, a flood of telnet
// commands, storms of escape sequences, and a caller who never reads. The door never crashes,
// its memory stays bounded, no sysop hot key ever runs on the caller's bytes, and it ends with 0
// at carrier loss or at the time limit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "game/game_file_format.h"
#include "tests/reliability/scripted_caller.h"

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

}  // namespace
