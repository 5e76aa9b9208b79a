// What a caller's line brings and takes, through the real door: the leftovers of a host's own
// prompt never stall the first screen, a paste of any size is taken whole, the door's last words
// reach a host that stops relaying the moment the door ends, auto tells an ANSI terminal from a
// silent one, and a local logon nobody can answer ends.

#include <gtest/gtest.h>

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

}  // namespace
