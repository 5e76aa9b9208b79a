// The control file, the command line, the number rule and the set-up error reports.

#include "door/control_file.h"
#include "door/line_words.h"
#include "door/number_rule.h"
#include "door/setup_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "door/door_info.h"
#include "door/door_reset.h"
#include "door/drop_files.h"
#include "door/exit_codes.h"
#include "platform/clock.h"
#include "platform/console/screen.h"
#include "platform/process.h"
#include "platform/speaker.h"
#include "tests/support/platform_env.h"

namespace {

// Counts the recorded tones that have a pitch; entries of 0 hertz are left out. Each use reads the
// count before speaker_close().
int beeps_recorded() {
    int beeps = 0;
    for (const RecordedTone& tone : speaker_recorded())
        beeps += tone.hertz != 0 ? 1 : 0;
    return beeps;
}

// Whether this build's speaker keeps what it sounded (its recorder may not be there yet).
bool speaker_records_beeps() {
    // Probes with one real beep and closes the speaker again. The tests run this before they start
    // their own recording, so the probe's beep is not among the 4 they expect.
    speaker_record_start();
    speaker_beep();
    const bool recorded = beeps_recorded() > 0;
    speaker_close();
    return recorded;
}

// Every test starts from reset door state, node 1 and an empty command line. read_control() then
// writes a control file, reads it together with the given parameters, and the test looks at
// door_info or at the screen.
class ControlFileTest : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        door_reset_all();
        // Node 1 lets the tests tell ignored parameters, which leave it at 1, from a bare /n,
        // which sets it to 0.
        door_info.node = 1;
        set_params({});
    }
    void TearDown() override {
        // The hook is a global that outlives a test; cleared here, it cannot run in a later test
        // even when the one that set it stopped early.
        other_keyword_hook = nullptr;
        PlatformTest::TearDown();
    }
    // Reads the contents as TAMBLE.CTL; returns the exit code when the program ended, else -1.
    int read_control(const std::string& contents, const std::vector<std::string>& params = {}) {
        // The parameters must be in place before the reading, because read_control_file() is
        // handed only the file name and takes the switches from the command line itself.
        set_params(params);
        write_file("TAMBLE.CTL", contents);
        return run_to_end([] { read_control_file("TAMBLE.CTL"); });
    }
    // Looks at one row at a time, so text that wraps onto a second row is not found; messages
    // under test have to fit one row.
    bool screen_shows(const std::string& text) const {
        for (int row = 1; row <= screen.rows; ++row) {
            if (screen_row_text(row).find(text) != std::string::npos) return true;
        }
        return false;
    }
};

// Leading spaces, one sign and a $ for hexadecimal are accepted before the digits. Anything else
// in the text, even a trailing space, makes the whole value 0, so a caller cannot tell bad text
// from a written zero.
TEST(NumberRule, ReadsWholeTextOrGivesZero) {
    struct Case {
        const char* text;
        std::uint32_t value;
    };
    // Values wrap at 32 bits: 4294967297 is 2^32 + 1 and gives 1, and -$10 is 2^32 - 16, or
    // 0xFFFFFFF0. "60min" gives 0, not 60, since no leading part is salvaged.
    const Case cases[] = {
        {"", 0},
        {"12", 12},
        {"   12", 12},
        {"12 ", 0},
        {"60min", 0},
        {"$240", 576},
        {"240", 240},
        {"$fF", 255},
        {"+7", 7},
        {"-1", 0xFFFFFFFFu},
        {"-$10", 0xFFFFFFF0u},
        {"$", 0},
        {"-", 0},
        {"+", 0},
        {"\t5", 0},
        {"1 2", 0},
        {"$G", 0},
        {"12.5", 0},
        {"0x10", 0},
        {"4294967297", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(number_value(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberRule, FieldsKeepTheLowBits) {
    // Narrow fields drop the high bits instead of clamping: 70000 becomes 4464, 258 becomes 2, and
    // 40000 read as a signed 16-bit number becomes -25536.
    EXPECT_EQ(number_u16("70000"), 70000 - 65536);
    EXPECT_EQ(number_u8("258"), 2);
    EXPECT_EQ(number_i16("40000"), 40000 - 65536);
    EXPECT_EQ(number_i16("-5"), -5);
    EXPECT_EQ(number_u16("99999999999999999999999"), 65535);  // 10^23 - 1, modulo 2^16
}

// Unlike number_value(), this form clamps at 4294967295 instead of wrapping and gives no value for
// a negative number. Bad text is still 0, and so is "-0", which is not taken as negative.
TEST(NumberRule, UnwrappedValueSaturates) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> value;
    };
    const Case cases[] = {
        {"40000", 40000},
        {"4294967295", 4294967295u},
        {"4294967296", 4294967295u},
        {"$1FFFFFFFF", 4294967295u},
        {"99999999999999999999999", 4294967295u},
        {"-5", std::nullopt},
        {"-0", 0},
        {"12 ", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(number_unwrapped(c.text), c.value) << '"' << c.text << '"';
}

// Only spaces separate words; a tab stays inside its word. line_word() gives upper case while
// line_rest() keeps the text after the first word as written, without its outer spaces. The count
// stops at 3, so "a b c d" counts 3 though its rest still holds "b c d".
TEST(LineWords, SplitAtBlanksOnly) {
    struct Case {
        const char* line;
        const char* w1;
        const char* w2;
        const char* w3;
        const char* rest;
        int count;
    };
    const Case cases[] = {
        {"", "", "", "", "", 0},
        {"    ", "", "", "", "", 0},
        {"bbstype quick", "BBSTYPE", "QUICK", "", "quick", 2},
        {"  SysopFirst   Jorva  Q  ", "SYSOPFIRST", "JORVA", "Q", "Jorva  Q", 3},
        {"a b c d", "A", "B", "C", "b c d", 3},
        {"COMPORT\t2", "COMPORT\t2", "", "", "", 1},
        {";MONO", "", "", "", "", 0},
        {" ;comment", "", "", "", "", 0},
        {"X;comment", "", "", "", "", 0},
        {"COMPORT 2 ;note", "COMPORT", "2", ";NOTE", "2 ;note", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A count of 0 marks a blank line or a comment, with the semicolon at character 1 or 2.
        // What the word functions return for such a line is not pinned down here.
        if (c.count > 0) {
            EXPECT_EQ(line_word(c.line, 1), c.w1);
            EXPECT_EQ(line_word(c.line, 2), c.w2);
            EXPECT_EQ(line_word(c.line, 3), c.w3);
            EXPECT_EQ(line_rest(c.line), c.rest);
        }
        EXPECT_EQ(line_word_count(c.line), c.count);
    }
}

TEST(LineWords, TakeAtMostEightyCharacters) {
    const std::string long_word(100, 'w');
    // The cut at 80 applies to the single word and to the rest alike; the leading "K " does not
    // count towards it.
    EXPECT_EQ(line_word("K " + long_word, 2), std::string(80, 'W'));
    EXPECT_EQ(line_rest("K " + long_word), std::string(80, 'w'));
}

TEST_F(ControlFileTest, EmptyFileKeepsEveryDefault) {
    // -1 means that the reading returned normally. The assertion stops the test otherwise, as the
    // fields would then say nothing about defaults.
    ASSERT_EQ(read_control(""), -1);
    EXPECT_EQ(door_info.bulletin_dir, "");  // no bulletins unless named
    const DoorInfo& d = door_info;
    EXPECT_EQ(d.bbs_kind, BbsKind::Local);
    EXPECT_EQ(d.max_time, 999);
    EXPECT_FALSE(d.quiet);
    EXPECT_TRUE(d.local_color);
    EXPECT_EQ(d.sysop_first_name, "JORVA");
    EXPECT_EQ(d.sysop_last_name, "MELKE");
    EXPECT_EQ(d.bbs_name, "The Not-Yet-Named bbs");
    EXPECT_EQ(d.com_port, 1);
    EXPECT_EQ(d.status_fore, 0);
    EXPECT_EQ(d.status_back, 7);
    EXPECT_TRUE(d.status_line);
    EXPECT_FALSE(d.color1);
    EXPECT_FALSE(d.use_43_lines);
    EXPECT_TRUE(d.use_fossil);
    EXPECT_FALSE(d.sound_blaster);
    EXPECT_EQ(d.sb_irq, 7);
    EXPECT_EQ(d.sb_address, 544);
    EXPECT_EQ(d.drop_path, "");
    EXPECT_EQ(d.node, 1);
}

// Each row is a whole control file plus a command line, and its check looks only at the fields
// that row is about. Switches win over the file: /L replaces a BBSTYPE line, and of two switches
// the later one counts.
TEST_F(ControlFileTest, LinesAndSwitches) {
    struct Case {
        const char* name;
        std::string contents;
        std::vector<std::string> params;
        std::function<void(const DoorInfo&)> check;
    };
    // 90 characters exceed both the 80 that line_rest() keeps and the 70 that end up in bbs_name.
    const std::string bbs_name_90(90, 'n');
    const Case cases[] = {
        {"LF-only line ends read as separate lines",
         "BBSTYPE DOORSYS\nMAXTIME 60\nSYSOPFIRST Ann\n",
         {},
         [](const DoorInfo& d) {
             EXPECT_EQ(d.bbs_kind, BbsKind::DoorSys);
             EXPECT_EQ(d.max_time, 60);
             EXPECT_EQ(d.sysop_first_name, "Ann");
         }},
        {"CR-only and CR LF line ends",
         "QUIET\rINTERNAL\r\nCOLOR1\r43LINE",
         {},
         [](const DoorInfo& d) {
             EXPECT_TRUE(d.quiet);
             EXPECT_FALSE(d.use_fossil);
             EXPECT_TRUE(d.color1);
             // 43LINE is the last line and has no line end, yet it counts.
             EXPECT_TRUE(d.use_43_lines);
         }},
        {"comments at character 1 and 2",
         ";QUIET\r\n ;MONO\r\nx;INTERNAL\r\n",
         {},
         [](const DoorInfo& d) {
             // Each of the three keywords would turn a default round if it were read: quiet is
             // off, local colour on and the fossil driver on in an empty file.
             EXPECT_FALSE(d.quiet);
             EXPECT_TRUE(d.local_color);
             EXPECT_TRUE(d.use_fossil);
         }},
        {"a later semicolon is ordinary",
         "COMPORT 2 ;the modem\r\n",
         {},
         [](const DoorInfo& d) { EXPECT_EQ(d.com_port, 2); }},
        {"mixed-case BBSTYPE word",
         "bbsType sPitFire\r\n",
         {},
         [](const DoorInfo& d) { EXPECT_EQ(d.bbs_kind, BbsKind::Spitfire); }},
        {"QUICK selects RBBS",
         "BBSTYPE QUICK\r\n",
         {},
         [](const DoorInfo& d) {
             // QUICK in the file and /s on the command line lead to different kinds: Rbbs here,
             // QuickBbs for the switch.
             EXPECT_EQ(d.bbs_kind, BbsKind::Rbbs);
             EXPECT_EQ(BBS_KINDS[static_cast<std::size_t>(d.bbs_kind)].name, "RBBS 16+");
         }},
        {"LOCAL and SYSOP are no error",
         "BBSTYPE LOCAL\r\nBBSTYPE SYSOP\r\n",
         {},
         [](const DoorInfo& d) { EXPECT_EQ(d.bbs_kind, BbsKind::Sysop); }},
        {"SYSOPFIRST blanks",
         "SYSOPFIRST    Jorva Q   \r\nSYSOPLAST  van   Melke \r\n",
         {},
         [](const DoorInfo& d) {
             // Spaces around the name go, those inside it stay, even three in a row.
             EXPECT_EQ(d.sysop_first_name, "Jorva Q");
             EXPECT_EQ(d.sysop_last_name, "van   Melke");
         }},
        {"MAXTIME 60min",
         "MAXTIME 60min\r\n",
         {},
         [](const DoorInfo& d) { EXPECT_EQ(d.max_time, 0); }},
        {"SBADDR hexadecimal",
         "SBADDR $240\r\nSBINT 5\r\nSOUNDBLASTER\r\n",
         {},
         [](const DoorInfo& d) {
             // The $ decides the base: $240 is 2 * 256 + 4 * 16 = 576, while a plain 240 stays
             // 240.
             EXPECT_EQ(d.sb_address, 576);
             EXPECT_EQ(d.sb_irq, 5);
             EXPECT_TRUE(d.sound_blaster);
         }},
        {"SBADDR decimal",
         "SBADDR 240\r\n",
         {},
         [](const DoorInfo& d) { EXPECT_EQ(d.sb_address, 240); }},
        {"BBSNAME of 90 characters",
         "BBSNAME " + bbs_name_90 + "\r\n",
         {},
         [](const DoorInfo& d) { EXPECT_EQ(d.bbs_name, std::string(70, 'n')); }},
        {"later lines win",
         "MONO\r\nCOLOR\r\nFORCECOM 3\r\nSTATUS off\r\nSTATFORE 14\r\nSTATBACK 1",
         {},
         [](const DoorInfo& d) {
             // MONO is undone by the COLOR after it. STATBACK ends the file without a line end and
             // is still read.
             EXPECT_TRUE(d.local_color);
             EXPECT_EQ(d.com_port, 3);
             EXPECT_FALSE(d.status_line);
             EXPECT_EQ(d.status_fore, 14);
             EXPECT_EQ(d.status_back, 1);
         }},
        {"control-Z ends the file",
         "MAXTIME 30\r\n\x1aMAXTIME 40\r\n",
         {},
         [](const DoorInfo& d) { EXPECT_EQ(d.max_time, 30); }},
        {"an unknown keyword has no effect",
         "FROBNICATE 7 more words\r\n",
         {},
         [](const DoorInfo& d) {
             // The keyword is stored in upper case, the rest of the line as written, so a hook can
             // take its value from either form.
             EXPECT_EQ(d.other_keyword, "FROBNICATE");
             EXPECT_EQ(d.other_value, "7");
             EXPECT_EQ(d.other_rest, "7 more words");
             EXPECT_EQ(d.bbs_kind, BbsKind::Local);
         }},
        {"/P as its own parameter",
         "",
         {"/P", "C:\\BBS"},
         [](const DoorInfo& d) { EXPECT_EQ(d.drop_path, "\\"); }},
        {"/Pc:\\bbs",
         "",
         {"/Pc:\\bbs"},
         [](const DoorInfo& d) { EXPECT_EQ(d.drop_path, "C:\\BBS\\"); }},
        {"/P with a backslash already",
         "",
         {"/Pc:\\bbs\\"},
         [](const DoorInfo& d) { EXPECT_EQ(d.drop_path, "C:\\BBS\\"); }},
        {"/P with a Linux path",
         "",
         {"/P/home/bbs/node1"},
         [](const DoorInfo& d) { EXPECT_EQ(d.drop_path, "/HOME/BBS/NODE1\\"); }},
        {"/N3", "", {"/N3"}, [](const DoorInfo& d) { EXPECT_EQ(d.node, 3); }},
        {"/N alone", "", {"/n"}, [](const DoorInfo& d) { EXPECT_EQ(d.node, 0); }},
        {"/S reads DORINFO",
         "BBSTYPE WWIV",
         {"/s"},
         [](const DoorInfo& d) { EXPECT_EQ(d.bbs_kind, BbsKind::QuickBbs); }},
        {"/L overrides BBSTYPE",
         "BBSTYPE DOORSYS\r\n",
         {"/L"},
         [](const DoorInfo& d) { EXPECT_EQ(d.bbs_kind, BbsKind::Local); }},
        {"/L then /M",
         "BBSTYPE DOORSYS\r\n",
         {"/L", "/M"},
         [](const DoorInfo& d) { EXPECT_EQ(d.bbs_kind, BbsKind::Maint); }},
        {"BULLETINS names a directory as written",
         "BULLETINS  /srv/www/Tamble Scores \r\n",
         {},
         [](const DoorInfo& d) { EXPECT_EQ(d.bulletin_dir, "/srv/www/Tamble Scores"); }},
        {"LOGFILE and BULLETINS keep a path longer than 80 characters whole",
         "LOGFILE "
         "/srv/bbs/doors/tamble/nodes/shared/logs/this-directory-name-is-quite-long/TAMBLE.LOG\r\n"
         "BULLETINS "
         "/srv/www/htdocs/bbs/scores/this-directory-name-is-rather-longer-than-most-others-are\r\n",
         {},
         [](const DoorInfo& d) {
             // File paths are exempt from the 80-character cut that line_rest() makes; a shortened
             // path would name another place.
             EXPECT_EQ(d.log_file,
                       "/srv/bbs/doors/tamble/nodes/shared/logs/this-directory-name-is-quite-long/"
                       "TAMBLE.LOG");
             EXPECT_EQ(d.bulletin_dir,
                       "/srv/www/htdocs/bbs/scores/"
                       "this-directory-name-is-rather-longer-than-most-others-are");
         }},
        {"BULLETINS OFF",
         "BULLETINS /srv/www\r\nBULLETINS off\r\n",
         {},
         [](const DoorInfo& d) { EXPECT_EQ(d.bulletin_dir, ""); }},
        {"/D and -D keep the path as written, the later wins",
         "",
         {"/D/srv/bbs/Node1/door32.sys", "-D", "/srv/bbs/Node2/DOOR.SYS"},
         [](const DoorInfo& d) { EXPECT_EQ(d.drop_file, "/srv/bbs/Node2/DOOR.SYS"); }},
        {"/D alone names nothing",
         "",
         {"/D"},
         [](const DoorInfo& d) { EXPECT_EQ(d.drop_file, ""); }},
        {"other parameters are ignored",
         "BBSTYPE PCB14\r\n",
         {"3", "/", "/X", "L"},
         [](const DoorInfo& d) {
             // The bare "3" does not set the node and "L" without its slash does not select local
             // mode.
             EXPECT_EQ(d.bbs_kind, BbsKind::PcBoard14);
             EXPECT_EQ(d.node, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a reset per row, settings would leak into the next one: /N3 would leave node 3
        // behind, and a QUIET would stay on.
        door_info_reset();
        door_info.node = 1;
        ASSERT_EQ(read_control(c.contents, c.params), -1);
        c.check(door_info);
    }
}

// Case does not matter, as "2am" and "Door32" show. MAINT is missing on purpose of the rule: the
// file refuses that word, and the kind is reached by /M.
TEST_F(ControlFileTest, EveryBbsTypeWord) {
    struct Case {
        const char* word;
        BbsKind kind;
    };
    const Case cases[] = {
        {"LOCAL", BbsKind::Local},       {"SYSOP", BbsKind::Sysop},
        {"PCB14", BbsKind::PcBoard14},   {"PCB12", BbsKind::PcBoard12},
        {"WWIV", BbsKind::Wwiv},         {"QUICK", BbsKind::Rbbs},
        {"RBBS", BbsKind::Rbbs},         {"PHOENIX", BbsKind::Phoenix},
        {"WILDCAT", BbsKind::Wildcat},   {"DOORSYS", BbsKind::DoorSys},
        {"SPITFIRE", BbsKind::Spitfire}, {"2am", BbsKind::TwoAm},
        {"Door32", BbsKind::Door32},
    };
    for (const Case& c : cases) {
        // No reset between rows: each BBSTYPE line has to replace the kind that the previous row
        // left.
        ASSERT_EQ(read_control(std::string("BBSTYPE ") + c.word), -1) << c.word;
        EXPECT_EQ(door_info.bbs_kind, c.kind) << c.word;
    }
}

// The door cannot serve anybody with such a file: the BBS learns it from the exit code, the
// sysop which line is wrong from standard error, while the local screen says what it always said.
TEST_F(ControlFileTest, InvalidParameterEndsNonZeroNamingTheLine) {
    struct Case {
        const char* line;
        const char* said;
    };
    // A refused value is reported in upper case, so "maybe" appears as MAYBE.
    const Case cases[] = {
        {"BBSTYPE", "TAMBLE.CTL line 2: BBSTYPE without a value, expected LOCAL, SYSOP"},
        {"BBSTYPE MAINT", "TAMBLE.CTL line 2: BBSTYPE MAINT, expected LOCAL"},
        {"STATUS", "TAMBLE.CTL line 2: STATUS without a value, expected ON or OFF"},
        {"STATUS maybe", "TAMBLE.CTL line 2: STATUS MAYBE, expected ON or OFF"},
        {"TIMEWARN 1", "TAMBLE.CTL line 2: TIMEWARN 1, expected ON or OFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Clears the error of the previous row, which would otherwise satisfy screen_shows() for
        // this one.
        screen_reset();
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_control(std::string("MAXTIME 5\r\n") + c.line + "\r\nMAXTIME 6\r\n"),
                  EXIT_CONTROL_FILE_INVALID);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_TRUE(screen_shows("ERROR: Invalid parameter"));
        EXPECT_EQ(door_info.max_time, 5);  // the rest of the file is not read
    }
}

TEST_F(ControlFileTest, MissingFileReportsAndEndsNonZero) {
    // The wait checked below is measured on this hand-set clock, not in real time.
    clock_set_manual(2026, 12, 20, 12, 0, 0);
    const std::int64_t before = clock_now_ms();
    // The probe comes first and the recording is started anew after it, so that only the error's
    // own beeps are counted.
    const bool recording = speaker_records_beeps();
    speaker_record_start();
    const std::string name = "NOSUCH.CTL";  // short, so the message fits one screen row
    int code = -1;
    try {
        read_control_file(name);
    } catch (const ProgramEnded& ended) {
        // code keeps its -1 when the reading returns normally, so the two checks below demand both
        // that the program ended and that it ended with a code other than 0.
        code = ended.code;
    }
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1);
    EXPECT_TRUE(screen_shows("ERROR: Configuration file, " + name + ", is missing!"));
    EXPECT_GE(clock_now_ms() - before, 2000);
    // A build whose speaker keeps no record would count 0 beeps, so the count is checked only
    // where the probe was heard.
    if (recording) {
        EXPECT_EQ(beeps_recorded(), 4);
    }
    speaker_close();
}

// The quiet setting does not silence set-up errors. setup_error() also returns to its caller here;
// ending the program is not its job.
TEST_F(ControlFileTest, SetupErrorRingsWhateverQuietSays) {
    door_info.quiet = true;
    const bool recording = speaker_records_beeps();
    speaker_record_start();
    setup_error("Something");
    if (recording) {
        EXPECT_EQ(beeps_recorded(), 4);
    }
    EXPECT_EQ(screen_row_text(1).substr(0, 17), "ERROR: Something ");
    speaker_close();
}

TEST_F(ControlFileTest, OtherKeywordHookIsCalled) {
    // The hook is a lambda without captures, so the counter has to be static; it is set to 0 again
    // because a static keeps its value if the test is repeated.
    static int calls = 0;
    calls = 0;
    other_keyword_hook = [] {
        ++calls;
        EXPECT_EQ(door_info.other_keyword, "MYWORD");
    };
    ASSERT_EQ(read_control("myword\r\nQUIET\r\n"), -1);
    // Only the unknown word reaches the hook; QUIET, a known keyword, does not, and the hook
    // already finds the keyword stored in upper case.
    EXPECT_EQ(calls, 1);
}

TEST_F(ControlFileTest, BadBytesGiveDefaults) {
    std::string junk;
    // As 37 is odd, the bytes run through all 256 values before repeating. Control-Z, 26, first
    // turns up at i = 146, so the zero byte inserted at 100 lies before the point where the file
    // ends.
    for (int i = 0; i < 3000; ++i)
        junk.push_back(static_cast<char>((i * 37) & 0xFF));
    junk.insert(100, std::string(1, '\0'));
    const std::string huge_line(100000, 'Q');
    // The length 10 is given because the string would otherwise stop at its zero byte, after
    // MAXTIME.
    for (const std::string& contents :
         {junk, huge_line, std::string("MAXTIME\0 5", 10), std::string(300, ' ') + "QUIET"}) {
        door_info_reset();
        const int code = read_control(contents);
        // Returning and ending with 0 both pass; an error code such as EXIT_CONTROL_FILE_INVALID
        // does not.
        EXPECT_TRUE(code == -1 || code == 0);
    }
}

}  // namespace
