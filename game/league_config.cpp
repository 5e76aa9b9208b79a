/*
 * Collects the league settings of a member board and of a hub, and reports what is wrong with
 * them. On a board, league_keywords_install has to come before the control file is read: it sets
 * the hook that fills `league_board`, and league_keywords_finish then completes the name and logs
 * what keeps the board out. A hub's own file is read in one pass by read_hub_config. Both sides
 * use the same checks for addresses, names and keys, and gather the problems before reporting them
 * in one message.
 */
#include "game/league_config.h"

#include "door/control_file.h"
#include "door/door_info.h"
#include "door/door_log.h"
#include "door/line_words.h"
#include "door/number_rule.h"
#include "game/league_signature.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/secret_file.h"
#include "platform/dos/text_file.h"
#include "platform/pc_text.h"

LeagueBoardConfig league_board;

namespace {

constexpr std::size_t HUB_CONTROL_LIMIT = 64 * 1024;
constexpr std::size_t LINE_LENGTH = 255;

// Keywords seen, kept apart from their values: one with an unusable value sets its flag too, so it
// is reported as wrong and not also as missing.
bool has_league = false, has_address = false, has_hub = false, has_key = false;

// For a bad address the problem is noted and nothing returned; the callers then leave the address
// as it was.
std::optional<FtnAddress> address_value(std::string_view keyword, std::string_view text,
                                        std::vector<std::string>& problems) {
    const auto address = ftn_parse_address(text);
    if (!address)
        problems.push_back(std::string(keyword) + " " + std::string(text) +
                           " is not an FTN address (zone:net/node)");
    return address;
}

std::string name_value(std::string_view keyword, std::string_view text,
                       std::vector<std::string>& problems) {
    if (!league_name_allowed(text, LEAGUE_TITLE_LENGTH))
        problems.push_back(std::string(keyword) + " \"" + std::string(text) +
                           "\": 1 to 40 printable characters, none of < > & \" ' ` | @ \\");
    return std::string(text);
}

// Takes its input from door_info's other_ fields. When a keyword comes twice, the later value
// replaces the earlier, but a problem noted for the earlier one stays and still keeps the board
// out.
void on_league_keyword() {
    const std::string& keyword = door_info.other_keyword;
    if (!keyword.starts_with("LEAGUE")) return;
    LeagueBoardConfig& c = league_board;
    c.any_keyword = true;
    const std::string& rest = door_info.other_rest;
    if (keyword == "LEAGUE") {
        c.league = name_value(keyword, rest, c.problems);
        has_league = true;
    } else if (keyword == "LEAGUEADDRESS") {
        if (auto a = address_value(keyword, door_info.other_value, c.problems)) c.address = *a;
        has_address = true;
    } else if (keyword == "LEAGUEBOARD") {
        c.board_name = name_value(keyword, rest, c.problems);
    } else if (keyword == "LEAGUEHUB") {
        if (auto a = address_value(keyword, door_info.other_value, c.problems)) c.hub = *a;
        has_hub = true;
    } else if (keyword == "LEAGUEBUSYWAIT") {
        c.busy_wait_ms = 1000 * static_cast<std::int64_t>(number_u16(door_info.other_value));
    } else if (keyword == "LEAGUEINBOUND") {
        c.inbound = door_info.other_rest_whole;
    } else if (keyword == "LEAGUEOUTBOUND") {
        c.outbound = door_info.other_rest_whole;
    } else if (keyword == "LEAGUEKEY") {
        has_key = true;
        c.key = door_info.other_rest_whole;
        // Problems are written to the log, so the message carries the reason and not the key.
        if (const std::string why = league_key_problem(c.key); !why.empty())
            c.problems.push_back("LEAGUEKEY " + why);
        // Nothing else keeps the key's text.
        door_info.other_value.clear();
        door_info.other_rest.clear();
        door_info.other_rest_whole.clear();
    } else {
        // A misspelt LEAGUE keyword keeps the board out rather than being passed over.
        c.problems.push_back("unknown keyword " + keyword);
    }
}

// The word at the front of `rest`, taken off it with the blanks after it.
std::string_view first_word(std::string_view& rest) {
    rest = skip_blanks(rest);
    // Without a blank after the word, find returns npos, which min turns into the length: the word
    // is then all that is left and `rest` ends up empty.
    const std::size_t blank = std::min(rest.find(' '), rest.size());
    const std::string_view word = rest.substr(0, blank);
    rest = skip_blanks(rest.substr(blank));
    return word;
}

}  // namespace

// Answers for `league_board` alone, since the flags belong to the file and not to the object. The
// board name is not tested, as it has a fallback in league_keywords_finish.
bool LeagueBoardConfig::joined() const {
    return has_league && has_address && has_hub && has_key && !inbound.empty() &&
           !outbound.empty() && problems.empty();
}

// Settings and flags are cleared together; a flag left from an earlier read would let joined()
// count a keyword that is no longer there.
void league_keywords_install() {
    league_board = LeagueBoardConfig{};
    has_league = has_address = has_hub = has_key = false;
    other_keyword_hook = on_league_keyword;
}

void league_keywords_finish(std::string_view control_file) {
    LeagueBoardConfig& c = league_board;
    if (!c.any_keyword) return;
    if (has_key && file_readable_by_others(control_file))
        log_event("league: " + dos_absolute_path(control_file) +
                  " holds the LEAGUEKEY and users other than its owner may read it; "
                  "make it readable by the door's user alone (chmod 600)");
    if (c.board_name.empty() && c.problems.empty())
        c.board_name = league_name_sendable(door_info.bbs_name, LEAGUE_TITLE_LENGTH);
    // Absent keywords are added to a copy, so `problems` keeps only unusable values; joined()
    // tests absence by itself.
    std::vector<std::string> missing = c.problems;
    if (!has_league) missing.push_back("LEAGUE missing");
    if (!has_address) missing.push_back("LEAGUEADDRESS missing");
    if (!has_hub) missing.push_back("LEAGUEHUB missing");
    if (!has_key) missing.push_back("LEAGUEKEY missing");
    if (c.inbound.empty()) missing.push_back("LEAGUEINBOUND missing");
    if (c.outbound.empty()) missing.push_back("LEAGUEOUTBOUND missing");
    if (missing.empty()) return;
    std::string line = "league: this board stays out of the league:";
    for (const std::string& m : missing)
        line += " " + m + ";";
    line.pop_back();
    log_event(line);
}

// Works on a local `c` and moves it into `config` only when no problem was found, so a failure
// leaves the caller's settings untouched. Reading goes on past a bad line, so one run reports them
// all.
std::string read_hub_config(LeagueHubConfig& config) {
    std::string contents;
    if (dos_read_file(LEAGUE_HUB_CONTROL_FILE, contents, HUB_CONTROL_LIMIT) != 0)
        return "cannot read " + dos_absolute_path(LEAGUE_HUB_CONTROL_FILE) + ": " +
               dos_last_error_text();
    LeagueHubConfig c;
    std::vector<std::string> problems;
    bool has_name = false, has_own = false;
    TextReader reader(contents);
    for (int number = 1; !reader.at_end(); ++number) {
        const std::string line = reader.read_line(LINE_LENGTH);
        // A blank line still raises `number`, so later messages name the right line.
        if (line_word_count(line) == 0) continue;
        const std::string keyword = line_word(line, 1);
        const std::string where = "line " + pc_decimal(number) + ": ";
        std::vector<std::string> found;
        if (keyword == "LEAGUE") {
            c.league = name_value(keyword, line_rest(line), found);
            has_name = true;
        } else if (keyword == "ADDRESS") {
            if (auto a = address_value(keyword, line_word(line, 2), found)) c.address = *a;
            has_own = true;
        } else if (keyword == "INBOUND") {
            c.inbound = line_rest_whole(line);
        } else if (keyword == "OUTBOUND") {
            c.outbound = line_rest_whole(line);
        } else if (keyword == "LOGFILE") {
            c.log_file = pc_upper(line_rest_whole(line)) == "OFF" ? "" : line_rest_whole(line);
        } else if (keyword == "BUSYWAIT") {
            c.busy_wait_ms = 1000 * static_cast<std::int64_t>(number_u16(line_word(line, 2)));
        } else if (keyword == "MEMBER") {
            // MEMBER address key name: the name is everything after the key, as written.
            const std::string whole = line_rest_whole(line);
            // `rest` is a view into `whole` and shrinks with each first_word. From "1:2/3 KEY The
            // Old Barn" it gives the address, then KEY, and leaves "The Old Barn" as the name.
            std::string_view rest = whole;
            const std::string address_text(first_word(rest));
            LeagueMember member;
            member.key = std::string(first_word(rest));
            if (auto a = address_value("MEMBER", address_text, found)) member.board = *a;
            if (const std::string why = league_key_problem(member.key); !why.empty())
                found.push_back("MEMBER " + address_text + ": its key is " + why +
                                " (MEMBER address key name)");
            member.name = name_value("MEMBER " + address_text, rest, found);
            // A key shared by two members would let either sign the other's packets.
            for (const LeagueMember& other : c.members) {
                // The members compared include faulty ones, since each is added below whatever was
                // found. Empty keys are left out, or two lines lacking a key would count as
                // sharing one.
                if (other.board == member.board)
                    found.push_back("MEMBER " + address_text + " twice");
                else if (other.key == member.key && !member.key.empty())
                    found.push_back("MEMBER " + address_text + ": the same key as MEMBER " +
                                    ftn_format_address(other.board) + "; each needs its own");
            }
            // True only for the first member past the limit; after it the size is larger, so the
            // message is not repeated.
            if (c.members.size() == LEAGUE_MEMBER_LIMIT)
                found.push_back("more than " + pc_decimal(LEAGUE_MEMBER_LIMIT) + " members");
            c.members.push_back(member);
        } else {
            found.push_back("unknown keyword " + keyword);
        }
        for (const std::string& f : found)
            problems.push_back(where + f);
    }
    if (!has_name) problems.push_back("LEAGUE missing");
    if (!has_own) problems.push_back("ADDRESS missing");
    if (c.inbound.empty()) problems.push_back("INBOUND missing");
    if (c.outbound.empty()) problems.push_back("OUTBOUND missing");
    if (c.members.empty()) problems.push_back("no MEMBER");
    if (!problems.empty()) {
        std::string message = dos_absolute_path(LEAGUE_HUB_CONTROL_FILE) + ":";
        for (const std::string& p : problems)
            message += " " + p + ";";
        message.pop_back();
        return message;
    }
    config = std::move(c);
    return "";
}
