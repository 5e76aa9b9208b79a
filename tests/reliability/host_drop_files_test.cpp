// Drop files as a real host wrote them for one remote caller, through the real door: each starts
// a remote call for the caller it names, who plays a game and ends in the top ten; the host's
// large time allowances give a whole call, and a port line that names no port on a remote call
// is reported instead of ending the call in silence.

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "door/exit_codes.h"
#include "game/game_file_format.h"
#include "tests/reliability/scripted_caller.h"
#include "tests/support/host_drop_files.h"
#include "tests/support/line_helpers.h"

namespace {

const std::string WWIV = "wwiv-5.9";

struct HostCall {
    const char* file;
    const char* control;  // what TAMBLE.CTL needs for it
    const char* player;   // the name the top ten shows
};

const HostCall WWIV_CALLS[] = {
    {"door.sys", "BBSTYPE DOORSYS\r\n", "Sam Sysop"},
    {"chain.txt", "BBSTYPE WWIV\r\n", "Sysop "},  // line 2 is the alias, with no last name
    {"dorinfo1.def", "BBSTYPE RBBS\r\nCOLOR1\r\n", "Sysop "},  // graphics 1 means ANSI here
    {"callinfo.bbs", "BBSTYPE WILDCAT\r\n", "Sam Sysop"},      // line 29 holds "1", not "COM1"
    {"pcboard.sys", "BBSTYPE PCB14\r\n", "Sysop Sysop"},
    // door32.sys is no remote call: WWIV writes comm type 0 on line 1 for every caller on
    // Linux (below).
};

const char* const INSTRUCTIONS_QUESTION = "Instructions? (y/N): ";
const char* const TIME_LIMIT = "(*** Time limit exceeded ***)";

// A door directory with the host's file under its own name and the control file it needs.
void install(const DoorDirectory& dir, const std::string& file, const std::string& contents,
             const std::string& control) {
    dir.write(file, contents);
    dir.write("TAMBLE.CTL", control + "SYSOPFIRST JORVA\r\nSYSOPLAST MELKE\r\nCOMPORT 1\r\n");
}

TEST(HostDropFiles, EveryWwivFileStartsARemoteCallForItsCaller) {
    for (const HostCall& call : WWIV_CALLS) {
        SCOPED_TRACE(call.file);
        DoorDirectory dir;
        install(dir, call.file, host_drop_file(WWIV, call.file), call.control);
        DoorProcess door(dir, {});
        ScriptedCaller caller(door, {.games = 1});
        ASSERT_TRUE(caller.play_until(Wait::instructions_question))
            << "exit " << door.wait_exit(1s) << ", sent:\n"
            << door.output();
        caller.play_to_end();
        EXPECT_EQ(door.wait_exit(), 0);
        EXPECT_EQ(door.output().find(TIME_LIMIT), std::string::npos);
        // The high-score screen shows the caller to the caller, and the file keeps them.
        EXPECT_NE(door.output().find(call.player), std::string::npos);
        TopTenList top_ten;
        ASSERT_EQ(parse_top_ten(dir.read("TOP10.DAT"), top_ten), 0);
        EXPECT_EQ(top_ten[1].name, call.player);
    }
}

TEST(HostDropFiles, LargeAllowancesGiveAWholeCallAndANegativeOneEndsIt) {
    struct Allowance {
        const char* minutes;
        bool call_runs;
    };
    const Allowance allowances[] = {{"40000", true}, {"99999", true}, {"-5", false}};
    for (const Allowance& allowance : allowances) {
        SCOPED_TRACE(allowance.minutes);
        DoorDirectory dir;
        install(dir, "door.sys", with_line(host_drop_file(WWIV, "door.sys"), 19, allowance.minutes),
                "BBSTYPE DOORSYS\r\n");
        DoorProcess door(dir, {});
        if (allowance.call_runs) {
            ASSERT_TRUE(door.wait_for(INSTRUCTIONS_QUESTION)) << door.output();
            door.hang_up();
        } else {
            EXPECT_TRUE(door.wait_for(TIME_LIMIT)) << door.output();
        }
        EXPECT_EQ(door.wait_exit(), 0);
        EXPECT_EQ(door.output().find(TIME_LIMIT) == std::string::npos, allowance.call_runs);
    }
}

TEST(HostDropFiles, ARemoteCallWithoutAPortIsReportedAndEndsNonZero) {
    DoorDirectory dir;
    install(dir, "callinfo.bbs", with_line(host_drop_file(WWIV, "callinfo.bbs"), 29, "X"),
            "BBSTYPE WILDCAT\r\n");
    DoorOptions options;
    options.error_file = dir.file("door-errors.txt");
    DoorProcess door(dir, options);
    EXPECT_EQ(door.wait_exit(), EXIT_NO_CALLER_PORT);
    const std::string report =
        "no COM port for a remote caller: " + dir.path() + "/callinfo.bbs names none";
    EXPECT_EQ(dir.read("door-errors.txt"), "tamble: " + report + "\n");
    EXPECT_NE(dir.read("TAMBLE.LOG").find("  ERROR: " + report + "\n"), std::string::npos);
    EXPECT_EQ(door.output(), "");
}

TEST(HostDropFiles, WwivDoor32SysIsALocalRunWithMaxTime) {
    // Comm type 0 is a local run, as the format says, and line 9's seconds count as minutes, up
    // to MAXTIME: the call is the console's, and DOOR.SYS is the file to choose for WWIV.
    DoorDirectory dir;
    install(dir, "door32.sys", host_drop_file(WWIV, "door32.sys"), "BBSTYPE DOOR32\r\n");
    DoorProcess door(dir, {});
    const std::string started = "DOOR32.SYS read from " + dir.file("door32.sys") +
                                ", line local, caller SAM SYSOP, 999 minutes allowed";
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (dir.read("TAMBLE.LOG").find(started) == std::string::npos && door.running() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_NE(dir.read("TAMBLE.LOG").find(started), std::string::npos) << dir.read("TAMBLE.LOG");
    // The line was never opened: the caller's side got nothing.
    door.signal(SIGTERM);
    door.wait_exit();
    EXPECT_EQ(door.output(), "");
}

TEST(HostDropFiles, ADoor32SocketHandleCarriesAWholeGame) {
    // A host that hands over the caller's telnet socket as descriptor 3, and no TAMBLE_COM1.
    DoorDirectory dir;
    for (const char* end : {"\r\n", "\n"}) {
        SCOPED_TRACE(end[0] == '\n' ? "LF" : "CR LF");
        const std::string lines[] = {"2",  "3",  "115200", "A Linux BBS", "7", "Jane Player",
                                     "jp", "20", "60",     "1",           "2"};
        std::string drop;
        for (const std::string& line : lines)
            drop += line + end;
        install(dir, "door32.sys", drop, "BBSTYPE DOOR32\r\nINTERNAL\r\n");
        DoorOptions options;
        options.name_com1 = false;
        // The file named as door kits take it, and as /D.
        options.args = end[0] == '\n'
                           ? std::vector<std::string>{"/N2", "/D" + dir.file("door32.sys")}
                           : std::vector<std::string>{"-D", dir.file("door32.sys"), "/N2"};
        DoorProcess door(dir, options);
        ScriptedCaller caller(door, {.games = 1});
        ASSERT_TRUE(caller.play_until(Wait::instructions_question))
            << "exit " << door.wait_exit(1s) << ", sent:\n"
            << door.output();
        // The door speaks telnet on the handle: it offers to echo first.
        EXPECT_EQ(door.output().substr(0, 3), "\xff\xfb\x01");
        caller.play_to_end();
        EXPECT_EQ(door.wait_exit(), 0);
        TopTenList top_ten;
        ASSERT_EQ(parse_top_ten(dir.read("TOP10.DAT"), top_ten), 0);
        EXPECT_EQ(top_ten[1].name, "Jane Player");
        EXPECT_NE(dir.read("TAMBLE.LOG").find("Node 2  door started: Tamble"), std::string::npos);
    }
}

TEST(HostDropFiles, ADoor32HandleThatIsNoSocketIsReported) {
    DoorDirectory dir;
    install(dir, "door32.sys", "2\n9\n38400\nBBS\n1\nJane Player\njp\n20\n60\n1\n1\n",
            "BBSTYPE DOOR32\r\n");
    DoorOptions options;
    options.name_com1 = false;
    options.error_file = dir.file("door-errors.txt");
    DoorProcess door(dir, options);
    EXPECT_EQ(door.wait_exit(), EXIT_NO_LINE);
    const std::string report =
        "cannot open the caller's line: " + dir.path() +
        "/door32.sys gives socket handle 9, but descriptor 9 was not open when "
        "the door started; "
        "TAMBLE_COM1 can name the caller's line instead";
    EXPECT_EQ(dir.read("door-errors.txt"), "tamble: " + report + "\n");
    EXPECT_NE(dir.read("TAMBLE.LOG").find("  ERROR: " + report + "\n"), std::string::npos);
    EXPECT_EQ(door.output(), "");
}

TEST(HostDropFiles, AConnectLineThatIsRefusedEndsTheStartWithItsReason) {
    // A BBS that was to listen for the door's connection, and does not.
    DoorDirectory dir;
    dir.remote_setup("JOHN", "SMITH", true);  // the FOSSIL driver: no UART stands in for the line
    const ReservedTcpPort reserved;
    const std::string port = std::to_string(reserved.number());
    DoorOptions options;
    options.com1 = "connect:127.0.0.1:" + port;
    options.error_file = dir.file("door-errors.txt");
    DoorProcess door(dir, options);
    EXPECT_EQ(door.wait_exit(), EXIT_NO_LINE) << dir.read("TAMBLE.LOG");
    EXPECT_EQ(dir.read("door-errors.txt"),
              "tamble: cannot open the caller's line: TAMBLE_COM1=connect:127.0.0.1:" + port +
                  ": connect to 127.0.0.1 port " + port + ": Connection refused\n");
}

}  // namespace
