// The drop-file readers: fixture files for every format written from the formats' tables, and
// tables of the field rules each format has.

#include "tests/door/drop_file_fixture.h"

namespace {

// The readers run over files on disk, so finding the file is tested along with reading it. The
// rows also show how the formats treat a name of three words: some keep "ANN LEE" as the last
// name, others join it to "ANNLEE".
TEST_F(DropFileTest, EveryFormatFromItsFixture) {
    // For the DORINFO kinds the node is an input: it picks the file, so node 12 reads
    // DORINFO12.DEF. COLOR1 adds one to their graphics, as the paired rows show: 2 becomes 3, and
    // 3 becomes 4.
    const Expected cases[] = {
        // Trailing blanks of line 12 are trimmed; graphics 1 counts one more without COLOR1.
        {"DORINFO1.DEF", BbsKind::Rbbs, "", 1, false, "MARY", "LEE", 30, 45, 2, 2400, false, 2},
        {"DORINFO1.DEF COLOR1", BbsKind::QuickBbs, "", 1, true, "MARY", "LEE", 30, 45, 2, 2400,
         false, 3},
        {"DORINFO2.DEF COM0 LOCAL", BbsKind::Rbbs, "", 2, false, "SYSOP", "TEST", 255, 120, 0, 0,
         true, 3},
        {"DORINFO2.DEF COLOR1", BbsKind::Rbbs, "", 2, true, "SYSOP", "TEST", 255, 120, 0, 0, true,
         4},
        {"DORINFO12.DEF LF ends", BbsKind::Rbbs, "", 12, false, "BOB", "SMITH", 10, 20, 1, 38400,
         false, 3},
        {"PCBOARD.SYS 12", BbsKind::PcBoard12, "pcb12", 1, false, "JOHN", "QSMITH", 0, 30, 1, 19200,
         false, 3},
        {"PCBOARD.SYS 14", BbsKind::PcBoard14, "pcb14", 1, false, "MARY", "ANN LEE", 50, 45, 1,
         9600, false, 3},
        {"CHAIN.TXT", BbsKind::Wwiv, "", 1, false, "MARY", "ANNLEE", 90, 60, 3, 19200, false, 3},
        {"INFO.BBS", BbsKind::Phoenix, "", 1, false, "MARY", "ANN LEE", 20, 40, 1, 2400, false, 3},
        {"CALLINFO.BBS remote", BbsKind::Wildcat, "", 1, false, "MARY", "ANN LEE", 25, 50, 2, 9600,
         false, 3},
        {"DOOR.SYS mary ann lee", BbsKind::DoorSys, "", 1, false, "MARY", "ANNLEE", 100, 45, 1,
         38400, false, 3},
        {"SFDOORS.DAT", BbsKind::Spitfire, "", 1, false, "MARY", "ANNLEE", 10, 33, 2, 2400, false,
         3},
        {"JUMPER.DAT", BbsKind::TwoAm, "", 1, false, "MARY ANN", "LEE", 0, 25, 1, 2400, false, 3},
        // A serial call: the port stays the control file's, line 11 is the node.
        {"DOOR32.SYS serial", BbsKind::Door32, "", 4, false, "MARY", "ANNLEE", 40, 52, 1, 19200,
         false, 3},
    };
    // The two PCBOARD.SYS layouts share one file name, so they lie in directories of their own,
    // given by sub.
    for (const Expected& c : cases)
        expect_reader_gives(c, fixture_dir(c.sub));
}

TEST_F(DropFileTest, UpperCasedPathSwitchFindsALinuxDirectory) {
    // The switch upper-cases "/P/home/bbs/node1"; the DOS names still find the directory.
    std::string fixtures = fixture_dir();
    // Takes off the slash that fixture_dir ends with, so that the separator at the end of
    // drop_path is the one the switch adds.
    fixtures.pop_back();
    set_params({"/P" + fixtures});
    apply_command_line();
    EXPECT_EQ(door_info.drop_path, pc_upper(fixtures) + "\\");
    // The kind is set by hand because load() would overwrite the drop_path that the switch has
    // just given.
    door_info.bbs_kind = BbsKind::DoorSys;
    ASSERT_EQ(run_to_end([] { load_caller_info(); }), -1);
    EXPECT_EQ(door_info.user_last_name, "ANNLEE");
}

// The sysop's name keeps its case, unlike the caller's, which is stored in capitals. It is split
// by the joining rule, so the words after the first run together in "QMelke".
TEST_F(DropFileTest, ChainTxtAlsoGivesTheBbsAndSysop) {
    ASSERT_EQ(load(BbsKind::Wwiv, fixture_dir()), -1);
    EXPECT_EQ(door_info.bbs_name, "The Tamble Test BBS");
    EXPECT_EQ(door_info.sysop_first_name, "Jorva");
    EXPECT_EQ(door_info.sysop_last_name, "QMelke");
}

TEST_F(DropFileTest, OpeningLines) {
    struct Case {
        BbsKind kind;
        const char* line;  // "" for the readers that write none
    };
    // The wording differs from reader to reader in quotes, capitals and the full stop, and the
    // comparison is exact.
    const Case cases[] = {
        {BbsKind::Wwiv, "Opening file \"Chain.txt\""},
        {BbsKind::Phoenix, "Opening file \"info.bbs\""},
        {BbsKind::Wildcat, "Opening file \"Callinfo.bbs\"."},
        {BbsKind::DoorSys, "Opening \"DOOR.SYS\"."},
        {BbsKind::Spitfire, "Opening \"SFDOORS.DAT\"."},
        {BbsKind::TwoAm, "Opening JUMPER.DAT"},
        {BbsKind::Door32, "Opening \"DOOR32.SYS\"."},
        {BbsKind::Rbbs, ""},
    };
    for (const Case& c : cases) {
        // Clears the screen too, so the opening line is looked for on row 1 in each case.
        fresh();
        ASSERT_EQ(load(c.kind, fixture_dir()), -1);
        std::string row = screen_row_text(1);
        // Cuts the padding of the row. On a blank row find_last_not_of gives npos, and npos + 1 is
        // 0, so the whole row goes and equals the "" of the Rbbs case.
        row.erase(row.find_last_not_of(' ') + 1);
        EXPECT_EQ(row, c.line);
    }
}

// The nodes 2 and 12 show that the message names the file actually looked for, DORINFO2.DEF or
// DORINFO12.DEF.
TEST_F(DropFileTest, MissingFileEndsTheRunWithItsMessage) {
    struct Case {
        BbsKind kind;
        std::uint8_t node;
        const char* message;
    };
    const Case cases[] = {
        {BbsKind::Rbbs, 2, "Can't open DORINFO2.DEF"},
        {BbsKind::QuickBbs, 12, "Can't open DORINFO12.DEF"},
        {BbsKind::PcBoard12, 1, "Can't read system file PCBOARD.SYS"},
        {BbsKind::PcBoard14, 1, "... Unable to open pcboard.sys file..."},
        {BbsKind::Wwiv, 1, "Error in opening \"Chain.txt\""},
        {BbsKind::Phoenix, 1, "Error in opening \"info.bbs\""},
        {BbsKind::Wildcat, 1, "Error in opening \"Callinfo.bbs\""},
        {BbsKind::DoorSys, 1, "Cannot load DOOR.SYS"},
        {BbsKind::Spitfire, 1, "Cannot load SFDOORS.DAT"},
        {BbsKind::TwoAm, 1, "Cannot open JUMPER.DAT"},
        {BbsKind::Door32, 1, "Cannot load DOOR32.SYS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        fresh();
        door_info.node = c.node;
        const std::int64_t before = clock_now_ms();
        testing::internal::CaptureStderr();
        // The parent directory does hold a PCBOARD.SYS; the PcBoard readers must not fall back on
        // it.
        EXPECT_EQ(load(c.kind, fixture_dir("pcb12") + "nowhere/"), EXIT_DROP_FILE_MISSING);
        const std::string said = testing::internal::GetCapturedStderr();
        // Where it looked and why, for the sysop; the design's message on the local screen.
        EXPECT_NE(said.find("nowhere/"), std::string::npos) << said;
        EXPECT_NE(said.find(": No such file or directory"), std::string::npos) << said;
        EXPECT_TRUE(screen_shows(std::string("ERROR: ") + c.message));
        // A run that ended at once would fail here: at least 2000 ms by clock_now_ms must pass
        // between the start of the load and its end.
        EXPECT_GE(clock_now_ms() - before, 2000);
    }
}

TEST_F(DropFileTest, PortStaysForKindsWithoutOne) {
    door_info.com_port = 3;  // COMPORT 3
    ASSERT_EQ(load(BbsKind::PcBoard12, fixture_dir("pcb12")), -1);
    EXPECT_EQ(door_info.com_port, 3);
    // Sets values that Maint has to change. It runs without a drop file and must turn speed 2400
    // into 0 and node 0 into 1, yet leave the port from COMPORT alone.
    door_info.baud_rate = 2400;
    door_info.node = 0;
    ASSERT_EQ(load(BbsKind::Maint, ""), -1);
    EXPECT_EQ(door_info.com_port, 3);
    EXPECT_EQ(door_info.baud_rate, 0);
    EXPECT_EQ(door_info.node, 1);
}

TEST_F(DropFileTest, TimeLeftIsCutToMaxTime) {
    struct Case {
        const char* minutes;
        std::uint16_t max_time;
        std::int16_t expected;
    };
    // The smaller of the two wins: 1500 against 999 gives 999, and 30 against 60 stays 30. A
    // negative value lies below the limit and passes unchanged.
    const Case cases[] = {{"1500", 999, 999}, {"60", 30, 30}, {"-5", 999, -5}, {"30", 60, 30}};
    for (const Case& c : cases) {
        fresh();
        std::vector<std::string> lines(20, "");
        // Makes this a remote call on port 1; an empty first line would read as port 0, a local
        // run.
        lines[0] = "COM1:";
        lines[18] = c.minutes;
        write_file("DOOR.SYS", lines_text(lines));
        // Must follow fresh(), which puts the limit back to 999.
        door_info.max_time = c.max_time;
        ASSERT_EQ(load(BbsKind::DoorSys, ""), -1);
        EXPECT_EQ(door_info.time_left, c.expected) << c.minutes;
    }
}

// Checks the readers against files a host really wrote, which bend the formats in places. They
// describe one caller differently: some give the real name and some the alias, so the expected
// names vary by file.
TEST_F(DropFileTest, WwivCorpus) {
    // name, kind, node, color1, first, last, access, minutes, port, speed, local, graphics
    const Expected cases[] = {
        {"door.sys", BbsKind::DoorSys, "", 1, false, "SAM", "SYSOP", 255, 253, 1, 38400, false, 3},
        // Line 2 is the alias; the seconds "   15288.00" round to 255 minutes.
        {"chain.txt", BbsKind::Wwiv, "", 1, false, "SYSOP", "", 255, 255, 1, 38400, false, 3},
        // WWIV writes graphics 1 for ANSI: only COLOR1 makes it colour.
        {"dorinfo1.def", BbsKind::Rbbs, "", 1, false, "SYSOP", "", 255, 253, 1, 38400, false, 2},
        {"dorinfo1.def COLOR1", BbsKind::Rbbs, "", 1, true, "SYSOP", "", 255, 253, 1, 38400, false,
         3},
        // Line 29 holds "1" where the format has "COM1".
        {"callinfo.bbs", BbsKind::Wildcat, "", 1, false, "SAM", "SYSOP", 255, 253, 1, 38400, false,
         3},
        // The newer layout; its minutes field holds 15288, cut to MAXTIME.
        {"pcboard.sys", BbsKind::PcBoard14, "", 1, false, "SYSOP", "SYSOP", 50, 999, 1, 38400,
         false, 3},
        // WWIV says comm type 0 for every caller on Linux: a local run, as the format has it;
        // and its line 9 holds seconds (15180) where the format has minutes: cut to MAXTIME.
        {"door32.sys", BbsKind::Door32, "", 1, false, "SAM", "SYSOP", 255, 999, 1, 38400, true, 3},
    };
    for (const Expected& c : cases)
        expect_reader_gives(c, host_drop_file_dir(WWIV));
}

// The minutes are read wider than 16 bits and then limited to 32767, the largest time_left. A
// reader that merely kept the low 16 bits would turn 65536 into 0 and end the caller's session at
// once.
TEST_F(DropFileTest, AllowancesAcrossTheSixteenBitEdge) {
    // Minutes granted by the default MAXTIME and by one that cuts nothing.
    struct Case {
        const char* minutes;
        std::int16_t by_default;
        std::int16_t uncut;
    };
    // For "-40000" the low 16 bits are 65536 - 40000 = 25536. That is above 999, so the default
    // limit cuts it, while "-5" stays negative under both limits.
    const Case cases[] = {
        {"253", 253, 253},      {"32767", 999, 32767},      {"32768", 999, 32767},
        {"40000", 999, 32767},  {"65535", 999, 32767},      {"65536", 999, 32767},
        {"99999", 999, 32767},  {"4294967296", 999, 32767},  // 2^32: no wrap to 0 either
        {"-5", -5, -5},          // written negative: the call ends at once, as designed
        {"-40000", 999, 25536},  // written negative: the 16-bit rule's low bits
    };
    struct Reader {
        BbsKind kind;
        const char* file;
        int line;
    };
    const Reader readers[] = {{BbsKind::DoorSys, "door.sys", 19},
                              {BbsKind::Wildcat, "callinfo.bbs", 5}};
    for (const Reader& reader : readers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(reader.file) + " " + c.minutes);
            // 65535 lies above any value time_left can hold, so it shows the reader's own result
            // before a cut.
            for (const std::uint16_t max_time : {std::uint16_t{999}, std::uint16_t{65535}}) {
                fresh();
                // Replaces just the minutes line, so the other lines stay as the host wrote them.
                write_file(reader.file,
                           with_line(host_drop_file(WWIV, reader.file), reader.line, c.minutes));
                door_info.max_time = max_time;
                ASSERT_EQ(load(reader.kind, ""), -1);
                EXPECT_EQ(door_info.time_left, max_time == 999 ? c.by_default : c.uncut);
            }
        }
    }
}

TEST_F(DropFileTest, CallinfoPortLineForms) {
    struct Case {
        const char* port_line;
        const char* connection;
        int exit_code;  // -1: the run goes on
        std::uint8_t port;
        bool local;
    };
    // A written port 0 makes the run local even beside REMOTE. A port line without a number is a
    // different matter: with REMOTE it ends the run, with LOCAL it gives port 0. LOCAL beside a
    // real port keeps the port number but still runs locally.
    const Case cases[] = {
        {"COM1", "REMOTE", -1, 1, false},
        {"1", "REMOTE", -1, 1, false},
        {"COM0", "REMOTE", -1, 0, true},
        {"0", "REMOTE", -1, 0, true},
        {"", "REMOTE", EXIT_NO_CALLER_PORT, 0, false},
        {"X", "REMOTE", EXIT_NO_CALLER_PORT, 0, false},
        {"COMX", "REMOTE", EXIT_NO_CALLER_PORT, 0, false},
        {"X", "LOCAL", -1, 0, true},
        {"2", "LOCAL", -1, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.port_line) + " " + c.connection);
        // Puts com_port at 1, so an expected 0 proves that the reader stored it and did not leave
        // the old value.
        fresh();
        const std::string file = with_line(host_drop_file(WWIV, "callinfo.bbs"), 28, c.connection);
        write_file("callinfo.bbs", with_line(file, 29, c.port_line));
        testing::internal::CaptureStderr();
        EXPECT_EQ(load(BbsKind::Wildcat, ""), c.exit_code);
        const std::string error_stream = testing::internal::GetCapturedStderr();
        EXPECT_EQ(door_info.com_port, c.port);
        EXPECT_EQ(door_info.local_mode, c.local);
        // The design's kind of message on the local screen; the file's path for the sysop.
        EXPECT_EQ(screen_shows("ERROR: CALLINFO.BBS gives a remote caller no COM port"),
                  c.exit_code != -1);
        const std::string report = "tamble: no COM port for a remote caller: " + dir;
        // The report stops at "names none" and does not mention COMPORT, because this format has a
        // port line of its own.
        EXPECT_EQ(error_stream, c.exit_code == -1 ? "" : report + "/callinfo.bbs names none\n");
    }
}

TEST_F(DropFileTest, NoPortForARemoteCallerFromAnyReader) {
    // Port 0 on a call its file marks remote: CHAIN.TXT's own port line, COMPORT for the older
    // PCBOARD.SYS, which names none.
    write_file("chain.txt", with_line(host_drop_file(WWIV, "chain.txt"), 21, "0"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(load(BbsKind::Wwiv, ""), EXIT_NO_CALLER_PORT);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tamble: no COM port for a remote caller: " + dir + "/chain.txt names none\n");
    // Clears the first message from the screen and sets the port back to 1, which the next line
    // then overrides.
    fresh();
    door_info.com_port = 0;  // COMPORT 0
    testing::internal::CaptureStderr();
    EXPECT_EQ(load(BbsKind::PcBoard12, fixture_dir("pcb12")), EXIT_NO_CALLER_PORT);
    const std::string said = testing::internal::GetCapturedStderr();
    // Here the port came from the control file, so both the report and the screen message point
    // the sysop to COMPORT.
    EXPECT_NE(said.find("PCBOARD.SYS names none and TAMBLE.CTL gives COMPORT 0"), std::string::npos)
        << said;
    EXPECT_TRUE(screen_shows("ERROR: COMPORT in TAMBLE.CTL gives a remote caller no COM port"));
}

TEST(DropFileRules, NameSplits) {
    struct Case {
        const char* line;
        const char* whole_first;
        const char* whole_last;
        const char* joined_first;
        const char* joined_last;
    };
    // Both rules cut at the first blank, so a leading blank leaves the first name empty. The whole
    // rule keeps the rest as it stands; the joined rule drops its blanks. In "Bob  Smith " the
    // rest is " Smith ", which gives " Smith " by one rule and "Smith" by the other.
    const Case cases[] = {
        {"Mary Ann Lee", "Mary", "Ann Lee", "Mary", "AnnLee"},
        {"Cher", "Cher", "", "Cher", ""},
        {" Bob Smith", "", "Bob Smith", "", "BobSmith"},
        {"Bob  Smith ", "Bob", " Smith ", "Bob", "Smith"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const SplitName whole = split_name_whole_rest(c.line);
        const SplitName joined = split_name_joined(c.line);
        EXPECT_EQ(whole.first, c.whole_first);
        EXPECT_EQ(whole.last, c.whole_last);
        EXPECT_EQ(joined.first, c.joined_first);
        EXPECT_EQ(joined.last, c.joined_last);
    }
}

TEST(DropFileRules, DorinfoSpeedText) {
    struct Case {
        const char* line;
        const char* speed;
    };
    // The word BAUD is found in either case, and the text before it is taken less one character,
    // the blank. In "2400 BAUD,N,8,1" the word starts at index 5, which leaves the four characters
    // "2400"; in "9600baud" it starts at index 4, which leaves "960". Without the word, the line
    // counts only if it is a bare number, so "LOCAL" and "57600 N" give nothing.
    const Case cases[] = {
        {"2400 BAUD,N,8,1", "2400"},
        {"19200 baud,n,8,1", "19200"},
        {" 9600 BAUD", "9600"},
        {"LOCAL", ""},
        {"LOCAL BAUD", "LOCAL"},
        {"BAUD", ""},
        {"0 BAUD", "0"},
        {"", ""},
        {"9600baud", "960"},
        // Hosts of today write the speed alone: that is the speed.
        {"57600", "57600"},
        {" 2400 ", "2400"},
        {"0", "0"},
        {"57600 N", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dorinfo_speed_text(c.line), c.speed) << c.line;
}

// The run is local when the port or the speed comes out as 0. A port line without a number, "COM",
// counts as 0. The speed is kept even when the port alone makes the run local, as with COM0 and
// 2400.
TEST(DropFileRules, DorinfoLocalMode) {
    struct Case {
        const char* port;
        const char* speed;
        bool local;
        std::uint32_t baud;
    };
    const Case cases[] = {
        {"COM1", "2400 BAUD,N,8,1", false, 2400},
        // Past 16 bits the speed stays whole; 65536 would otherwise read as no speed: local.
        {"COM1", "115200 BAUD,N,8,1", false, 115200},
        {"COM1", "65536", false, 65536},
        {"COM0", "2400 BAUD,N,8,1", true, 2400},
        {"COM1", "LOCAL", true, 0},
        {"COM1", "LOCA BAUD", true, 0},
        {"COM", "2400 BAUD", true, 2400},
        {"COM1", "FAST BAUD", true, 0},
        {"1", "38400 BAUD,N,8,1", false, 38400},
        {"0", "38400 BAUD,N,8,1", true, 38400},
        {"COM1", "57600", false, 57600},
        {"COM0", "57600", true, 57600},
        {"COM1", "0", true, 0},
    };
    for (const Case& c : cases) {
        door_info_reset();
        parse_dorinfo(lines_text({"", "", "", c.port, c.speed}));
        EXPECT_EQ(door_info.local_mode, c.local) << c.port << " " << c.speed;
        EXPECT_EQ(door_info.baud_rate, c.baud) << c.speed;
    }
}

// The same text "45 " is 45 minutes in a DORINFO file but no number in DOOR.SYS, where it gives 0.
// Sharing one trimming step between the two readers would break one of them.
TEST(DropFileRules, TrailingBlanksTrimmedInDorinfoNotInDoorSys) {
    door_info_reset();
    parse_dorinfo(
        lines_text({"", "", "", "COM1", "2400 BAUD", "", "A", "B", "", " 1  ", " 7 ", "45 "}));
    EXPECT_EQ(door_info.time_left, 45);
    EXPECT_EQ(door_info.access_level, 7);
    EXPECT_EQ(door_info.graphics, 2);
    std::vector<std::string> door(20, "");
    door[18] = "45 ";
    // door_info is not reset first: time_left still holds 45, so the 0 below shows that the reader
    // overwrites it.
    parse_door_sys(lines_text(door));
    EXPECT_EQ(door_info.time_left, 0);
}

TEST(DropFileRules, DoorSysPort) {
    struct Case {
        const char* line;
        std::uint8_t port;
        bool local;
    };
    // The bare number is accepted as well as the COM form. "256" does not fit the 8-bit port and
    // gives 0, and a port of 0 makes the run local.
    const Case cases[] = {{"COM1:", 1, false}, {"COM2", 2, false}, {"COM0:", 0, true},
                          {"COM10:", 0, true}, {"", 0, true},      {"CO", 0, true},
                          {"1", 1, false},     {"12", 12, false},  {"0", 0, true},
                          {"256", 0, true}};
    for (const Case& c : cases) {
        door_info_reset();
        // A file of a single line: what the reader asks for beyond it must read as missing without
        // trouble.
        parse_door_sys(lines_text({c.line}));
        EXPECT_EQ(door_info.com_port, c.port) << c.line;
        EXPECT_EQ(door_info.local_mode, c.local) << c.line;
    }
}

TEST(DropFileRules, ChainTxtSeconds) {
    struct Case {
        const char* seconds;
        std::int16_t minutes;
    };
    // Seconds become minutes rounded to the nearest, with halves going up: 89 / 60 = 1.48 gives 1,
    // 30 / 60 = 0.5 gives 1, and 70000 / 60 = 1166.67 gives 1167. Text that is not wholly a
    // number, such as "3600.0x", gives 0. 1966050 / 60 is 32767.5, which would round to 32768, so
    // the limit holds it at 32767. "-60" reads as 65536 - 60 = 65476 seconds, or 1091 minutes.
    const Case cases[] = {{"3600.000", 60},
                          {"89", 1},
                          {"   3600.000", 60},
                          {"29", 0},
                          {"30", 1},
                          {"abc", 0},
                          {"3600.0x", 0},
                          {"", 0},
                          {"70000", 1167},
                          {"5400.", 90},
                          // Past the 16-bit minutes: the largest allowance, however many seconds.
                          {"1966049", 32767},
                          {"1966050", 32767},
                          {"99999999999.00", 32767},
                          // Written negative: the seconds' 16-bit unsigned reading.
                          {"-60", 1091}};
    for (const Case& c : cases) {
        std::vector<std::string> lines(23, "");
        lines[15] = c.seconds;
        door_info_reset();
        parse_chain_txt(lines_text(lines));
        EXPECT_EQ(door_info.time_left, c.minutes) << c.seconds;
    }
}

// Just the exact text "0" switches a flag off. "0 " and " 0" are different texts, so they count as
// on: graphics 3 and a remote call.
TEST(DropFileRules, ChainTxtFlagsAreExact) {
    struct Case {
        const char* ansi;
        const char* remote;
        std::uint8_t graphics;
        bool local;
    };
    const Case cases[] = {{"0", "0", 1, true}, {"1", "1", 3, false}, {"0 ", " 0", 3, false}};
    for (const Case& c : cases) {
        std::vector<std::string> lines(23, "");
        lines[13] = c.ansi;
        lines[14] = c.remote;
        door_info_reset();
        parse_chain_txt(lines_text(lines));
        EXPECT_EQ(door_info.graphics, c.graphics);
        EXPECT_EQ(door_info.local_mode, c.local);
    }
}

TEST(DropFileRules, FlagWords) {
    // INFO.BBS graphics compares as written; its local flag, SFDOORS.DAT and CALLINFO.BBS in
    // upper case.
    struct Case {
        const char* word;
        std::uint8_t info_graphics;
        bool info_local;
        std::uint8_t sfdoors_graphics;
        std::uint8_t callinfo_graphics;
    };
    const Case cases[] = {{"TRUE", 3, true, 3, 1},
                          {"true", 1, true, 3, 1},
                          {"color", 1, false, 1, 3},
                          {"TRUE ", 1, false, 1, 1},
                          {"", 1, false, 1, 1}};
    // One word goes through three readers, as each has its own idea of a set flag. A trailing
    // blank, as in "TRUE ", defeats the match in all of them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        door_info_reset();
        // The word stands in both the graphics and the local field, so one parse tests both
        // comparisons: "true" sets the local flag but not the graphics.
        parse_info_bbs(lines_text({"A", "", "", "", c.word, "", "", c.word}));
        EXPECT_EQ(door_info.graphics, c.info_graphics);
        EXPECT_EQ(door_info.local_mode, c.info_local);
        std::vector<std::string> sf(11, "");
        sf[9] = c.word;
        // No reset between the readers, so each must write graphics itself. For "TRUE" the value
        // goes 3, 3 and then 1, which fails if CALLINFO.BBS merely raises it.
        parse_sfdoors_dat(lines_text(sf));
        EXPECT_EQ(door_info.graphics, c.sfdoors_graphics);
        parse_callinfo_bbs(lines_text({"A", "", "", "", "", c.word}));
        EXPECT_EQ(door_info.graphics, c.callinfo_graphics);
    }
}

TEST(DropFileRules, CallinfoConnection) {
    struct Case {
        const char* word;
        bool local;
    };
    // REMOTE in either case is the word that makes a call remote; an empty line falls on the local
    // side.
    const Case cases[] = {{"remote", false}, {"REMOTE", false}, {"LOCAL", true}, {"", true}};
    for (const Case& c : cases) {
        std::vector<std::string> lines(31, "");
        lines[27] = c.word;
        door_info_reset();
        parse_callinfo_bbs(lines_text(lines));
        EXPECT_EQ(door_info.local_mode, c.local) << c.word;
    }
}

TEST(DropFileRules, JumperFlags) {
    struct Case {
        const char* a;
        const char* b;
        std::uint8_t graphics;
    };
    // The second flag wins: when it is "TRUE" the result is 3 whatever the first says. A 2 needs
    // exactly "TRUE" and "FALSE", so an empty second flag gives 1, and so do lower-case words.
    const Case cases[] = {{"TRUE", "FALSE", 2}, {"FALSE", "TRUE", 3}, {"true", "false", 1},
                          {"TRUE", "TRUE", 3},  {"TRUE", "", 1},      {"", "", 1}};
    for (const Case& c : cases) {
        std::vector<std::string> lines(16, "");
        lines[14] = c.a;
        lines[15] = c.b;
        door_info_reset();
        parse_jumper_dat(lines_text(lines));
        EXPECT_EQ(door_info.graphics, c.graphics) << c.a << " " << c.b;
        EXPECT_TRUE(door_info.local_mode);  // port 0, speed 0
    }
}

// Drop files come from other programs, so the parsers must get through any content: no lines at
// all, one line of 200000 characters, line ends alone, or zero bytes. The test asks for no
// particular values, just that each parser returns and that the names keep within their lengths.
TEST(DropFileRules, AnyBytesGiveDefinedFields) {
    std::vector<std::string> inputs = {"",
                                       "\x1a",
                                       std::string(200000, 'x'),
                                       std::string(1000, '\n'),
                                       std::string(1000, '\r'),
                                       std::string(300, '\0')};
    std::string junk;
    // A fixed pattern, so a failure can be repeated. As 131 is odd, each run of 256 steps passes
    // through every byte value once, CR, LF and 0 among them.
    for (int i = 0; i < 5000; ++i)
        junk.push_back(static_cast<char>((i * 131 + 7) & 0xFF));
    inputs.push_back(junk);
    for (const std::string& input : inputs) {
        // One reset per input, not per parser: each parser starts from whatever the one before it
        // left behind.
        door_info_reset();
        parse_dorinfo(input);
        parse_pcboard12(input);
        parse_pcboard14(input);
        parse_chain_txt(input);
        parse_info_bbs(input);
        parse_callinfo_bbs(input);
        parse_door_sys(input);
        parse_sfdoors_dat(input);
        parse_jumper_dat(input);
        parse_door32_sys(input);
        EXPECT_LE(door_info.user_first_name.size(), USER_NAME_LENGTH);
        EXPECT_LE(door_info.user_last_name.size(), USER_NAME_LENGTH);
        EXPECT_LE(door_info.bbs_name.size(), BBS_NAME_LENGTH);
    }
}

TEST_F(DropFileTest, ListingOfADorinfoCaller) {
    // Selects DORINFO12.DEF, so the node shows up twice in the listing, as the number and in the
    // file name.
    door_info.node = 12;
    ASSERT_EQ(load(BbsKind::Rbbs, fixture_dir()), -1);
    show_system_info();
    const std::vector<std::string> expected = {
        "",
        "\xDA" + std::string(28, '\xC4') + "\xBF",
        "\xB3 Current System Information \xB3",
        "\xC0" + std::string(28, '\xC4') + "\xD9",
        "",
        "   Baud rate: 38400",
        "       Local: FALSE",
        "    Graphics: 3",
        "   Time left: 20",
        "    Com Port: 1",
        "        User: BOB SMITH",
        "Access level: 10",
        " Node number: 12",
        "",
        "Software....: RBBS 16+",
        "Drop file...: DORINFO12.DEF",
    };
    // expected[0] is row 1. The listing starts at the top because the Rbbs reader writes no
    // opening line; another kind would push it down and shift the comparison.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        std::string row = screen_row_text(static_cast<int>(i) + 1);
        row.erase(row.find_last_not_of(' ') + 1);
        EXPECT_EQ(row, expected[i]) << "row " << i + 1;
    }
    // Just the 14 characters of the label are compared, since the path after them depends on where
    // the sources lie.
    EXPECT_EQ(screen_row_text(17).substr(0, 14), "Drop Path...: ");
}

TEST_F(DropFileTest, DropFileSwitchNamesTheFileItself) {
    // The file under a name of the host's choosing, in a directory of its own.
    std::filesystem::create_directories(dir + "/Node 3");
    write_file("Node 3/drop.Info", lines_text({"", "", "", "COM2", "9600 BAUD", "", "Bob", "Smith",
                                               "", "2", "5", "30"}));
    struct Case {
        std::vector<std::string> params;
        int exit_code;
    };
    // The path may be joined to the switch, with a slash or a dash, or follow "-D" as a parameter
    // of its own. With "/N7" the usual name would be DORINFO7.DEF, yet the named file is the one
    // read.
    const Case cases[] = {
        {{"/D" + dir + "/Node 3/drop.Info", "/N7"}, -1},
        {{"-D", dir + "/Node 3/drop.Info"}, -1},
        {{"-D" + dir + "/Node 3/drop.Info"}, -1},
        // Beside /P, the named file wins.
        {{"/P/nowhere", "-D", dir + "/Node 3/drop.Info"}, -1},
        {{"/D" + dir + "/Node 3/nothing.def"}, EXIT_DROP_FILE_MISSING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.back());
        fresh();
        set_params(c.params);
        apply_command_line();
        // The switch names a file but not its layout; the kind still decides which parser reads
        // it.
        door_info.bbs_kind = BbsKind::Rbbs;
        testing::internal::CaptureStderr();
        // load() is avoided here, as it would set drop_path after the switches have been applied.
        EXPECT_EQ(run_to_end([] { load_caller_info(); }), c.exit_code);
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.exit_code == -1) {
            EXPECT_EQ(door_info.user_first_name, "BOB");
            EXPECT_EQ(door_info.com_port, 2);
        } else {
            // The two messages differ on purpose of place: stderr gives the path from the switch,
            // while the screen keeps the reader's usual name, DORINFO1.DEF for node 1.
            EXPECT_EQ(said, "tamble: cannot read the drop file " + dir +
                                "/Node 3/nothing.def: No such file or directory\n");
            EXPECT_TRUE(screen_shows("ERROR: Can't open DORINFO1.DEF"));
        }
    }
}

}  // namespace
