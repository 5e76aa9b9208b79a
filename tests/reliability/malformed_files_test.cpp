// Each game file malformed in each of its number fields ends the door with 106 (invalid numeric
// format) before anything is rewritten; the damage the files' rules take with a default (short
// files, long names, 16-bit overflow, text after a number) lets the door run. Either way every
// file stays byte for byte as it was, but for the caller's own record, which a hang-up makes.

#include <gtest/gtest.h>

#include <map>

#include "game/game_file_format.h"
#include "tests/reliability/scripted_caller.h"

namespace {

std::string lines_of(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The valid files, one value a line.
std::map<std::string, std::vector<std::string>> valid_files() {
    std::vector<std::string> players;
    for (int i = 1; i <= 300; ++i) {
        const bool taken = i <= 2;
        players.insert(players.end(), {taken ? "Player " + std::to_string(i) : " ",
                                       taken ? "6" : "0", taken ? "7" : "0", taken ? "1" : "0"});
    }
    std::vector<std::string> top_ten, winners;
    for (int i = 1; i <= 10; ++i) {
        top_ten.insert(top_ten.end(), {i == 1 ? "Player 1" : "No One", i == 1 ? "900" : "0"});
        winners.insert(winners.end(), {"No One", "0", " N/A"});
    }
    return {{"TAMBLE.CFG", {"500", "30", "100", "200", "300", "400", "500", "600"}},
            {"TAMBLE.TIM", {"3"}},
            {"TAMBLE.USR", players},
            {"TOP10.DAT", top_ten},
            {"TAMBLE.WIN", winners}};
}

struct Damage {
    const char* file;
    int line;  // 1-based; 0 cuts the file to `cut_lines`
    std::string value;
    int exit_code;  // 106, or 0 for a damage read with a default
    int cut_lines = 0;
};

std::vector<Damage> damages() {
    std::vector<Damage> list;
    for (int line = 1; line <= 8; ++line)
        list.push_back({"TAMBLE.CFG", line, "12x", 106});
    list.push_back({"TAMBLE.CFG", 1, "3000000000", 106});
    list.push_back({"TAMBLE.CFG", 3, "$FFG", 106});
    list.push_back({"TAMBLE.TIM", 1, "March", 106});
    for (int entry : {1, 300})
        for (int field = 2; field <= 4; ++field)
            list.push_back({"TAMBLE.USR", (entry - 1) * 4 + field, "7 days", 0});
    list.push_back({"TAMBLE.USR", 2, "Monday", 106});
    list.push_back({"TAMBLE.USR", 3, "-", 106});
    list.push_back({"TAMBLE.USR", 4, "2x", 106});
    list.push_back({"TAMBLE.USR", 1200, "+$", 106});
    list.push_back({"TOP10.DAT", 2, "lots", 106});
    list.push_back({"TOP10.DAT", 20, "99999999999", 106});
    list.push_back({"TAMBLE.WIN", 2, "1e9", 106});
    list.push_back({"TAMBLE.WIN", 29, "$", 106});
    // Read with the files' defaults.
    list.push_back({"TAMBLE.CFG", 0, "", 0, 3});
    list.push_back({"TAMBLE.CFG", 2, "65566", 0});
    list.push_back({"TAMBLE.CFG", 1, "  +500 dollars", 0});
    list.push_back({"TAMBLE.TIM", 1, " 3 is the month", 0});
    list.push_back({"TAMBLE.USR", 1, std::string(200, 'N'), 0});
    list.push_back({"TAMBLE.USR", 0, "", 0, 5});
    list.push_back({"TOP10.DAT", 0, "", 0, 2});
    list.push_back({"TOP10.DAT", 1, std::string(80, 'T'), 0});
    list.push_back({"TAMBLE.WIN", 3, std::string(40, 'D'), 0});
    list.push_back({"TAMBLE.WIN", 0, "", 0, 0});
    return list;
}

TEST(MalformedFiles, EachNumberFieldEndsWith106AndEveryDefaultLetsTheDoorRun) {
    for (const Damage& damage : damages()) {
        SCOPED_TRACE(std::string(damage.file) + " line " + std::to_string(damage.line) + " \"" +
                     damage.value.substr(0, 20) + "\"");
        DoorDirectory dir;
        dir.remote_setup();
        for (auto [name, lines] : valid_files()) {
            if (name == damage.file) {
                if (damage.line == 0)
                    lines.resize(static_cast<std::size_t>(damage.cut_lines));
                else
                    lines[static_cast<std::size_t>(damage.line - 1)] = damage.value;
            }
            dir.write(name, lines_of(lines));
        }
        std::map<std::string, std::string> before;
        for (const std::string& name : dir.entries())
            before[name] = dir.read(name);

        DoorProcess door(dir, {});
        if (damage.exit_code == 0) {
            ScriptedCaller caller(door, {});
            EXPECT_TRUE(caller.play_until(Wait::instructions_question)) << door.output();
            door.hang_up();
        }
        EXPECT_EQ(door.wait_exit(), damage.exit_code);

        std::map<std::string, std::string> after;
        for (const std::string& name : dir.entries())
            after[name] = dir.read(name);
        if (damage.exit_code == 0) {
            // The hang-up records the caller, as a quit would, in the two files that hold callers.
            for (const char* recorded : {"TAMBLE.USR", "TOP10.DAT"}) {
                EXPECT_NE(after[recorded].find("John Smith\r\n"), std::string::npos) << recorded;
                after.erase(recorded);
                before.erase(recorded);
            }
        }
        EXPECT_EQ(after, before) << "a file was rewritten";
    }
}

}  // namespace
