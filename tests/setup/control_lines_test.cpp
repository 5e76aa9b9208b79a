// What a save keeps of the control file already there: the sysop's own lines, after its ten.

#include "setup/control_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos/text_file.h"
#include "setup/setup_answers.h"
#include "setup_fixture.h"

namespace {

constexpr std::string_view EXAMPLE_CTL =
    "SYSOPFIRST AAA\r\nSYSOPLAST BBB\r\nBBSNAME CCC DDD\r\nBBSTYPE QUICK\r\nCOMPORT 2\r\n"
    ";MONO\r\nSTATUS ON\r\nSTATFORE 15\r\nSTATBACK 1\r\nCOLOR1\r\n";

std::string saved_over(std::string_view old_text) {
    return control_file_text(example_setup_answers(), kept_control_lines(old_text));
}

}  // namespace

TEST(KeptControlLines, TheFileThereGivesTheTenLinesThenTheSysopsOwn) {
    const std::string long_path(300, 'p');
    struct Case {
        const char* what;
        std::string old_text;
        std::string kept;  // what follows the ten lines in the file written
    };
    const Case cases[] = {
        {"no file", "", ""},
        {"only the utility's own lines", std::string(EXAMPLE_CTL), ""},
        {"the monochrome form of them",
         "SYSOPFIRST A\r\nMONO\r\nSTATUS ON\r\nSTATFORE 15\r\nSTATBACK 1\r\nCOLOR1\r\n", ""},
        {"keywords added by hand, CR LF",
         std::string(EXAMPLE_CTL) + "LOGFILE /var/log/t.log\r\n" + "INACTIVITY 10\r\n",
         "LOGFILE /var/log/t.log\r\nINACTIVITY 10\r\n"},
        {"LF line ends and any case, kept as written",
         "SYSOPFIRST Old\nlogfile OFF\nTimeWarn  off  \n", "logfile OFF\r\nTimeWarn  off  \r\n"},
        {"CR line ends, no end on the last", "BULLETINS /srv/b\rMONO\rMAXTIME 60",
         "BULLETINS /srv/b\r\nMAXTIME 60\r\n"},
        {"the utility's keywords repeated, in any case, between the sysop's",
         "LOGFILE a\r\nSYSOPFIRST X\r\nSYSOPFIRST Y\r\n  sysopfirst Z\r\nMAXTIME 60\r\n"
         "STATUS OFF\r\nstatus on\r\nCOLOR1\r\nCOLOR1\r\nTERMINAL ansi\r\n",
         "LOGFILE a\r\nMAXTIME 60\r\nTERMINAL ansi\r\n"},
        // Kept after the answers they would override the port and the screen answered.
        {"FORCECOM and COLOR set what the answers set", "FORCECOM 4\r\nCOLOR\r\nQUIET\r\n",
         "QUIET\r\n"},
        {"comments stay but the utility's own ;MONO; blank lines go",
         "; my note\r\n\r\n   \r\n;MONO\r\n;mono  \r\n ;LOGFILE OFF\r\nMONO\r\n",
         "; my note\r\n ;LOGFILE OFF\r\n"},
        {"character 26 ends the file", "INACTIVITY 0\r\nTIMEWARN OFF\x1aLOGFILE after\r\n",
         "INACTIVITY 0\r\nTIMEWARN OFF\r\n"},
        // The door takes these as other keywords too: a tab is no separator.
        {"near misses are other keywords", "STATUSX\r\nCOLOR12\r\nSYSOPFIRST\tBob\r\n",
         "STATUSX\r\nCOLOR12\r\nSYSOPFIRST\tBob\r\n"},
        {"a long line is kept whole", "LOGFILE " + long_path + "\r\n",
         "LOGFILE " + long_path + "\r\n"},
    };
    for (const Case& c : cases) {
        const std::string written = saved_over(c.old_text);
        EXPECT_EQ(written, std::string(EXAMPLE_CTL) + c.kept) << c.what;
        // Saving again over the file written keeps the same lines.
        EXPECT_EQ(saved_over(written), written) << c.what << ", saved again";
    }
}

TEST(KeptControlLines, EveryKeywordTheSaveWritesIsAnswered) {
    SetupAnswers answers = example_setup_answers();
    for (const char* mono : {"MONO", ";MONO"}) {
        answers.mono_line = mono;
        TextReader reader(control_file_text(answers));
        while (!reader.at_end()) {
            const std::string line = reader.read_line();
            EXPECT_TRUE(kept_control_lines(line).empty()) << line;
        }
    }
}
