/*
 * Writes and reads the league's two text files and holds the rules for the names in them and of
 * them. The format functions print the lines in a fixed order and the parse functions ask for them
 * in that order, so a change to one side needs the same change to the other. Parsing runs through
 * StrictLines, which splits and checks the whole text first, then hands out lines and fields from
 * a cursor. The first failure stops that cursor, so a parse function can read on, test for it at
 * its end, and fill the caller's result only on success.
 */
#include "game/league_packet.h"

#include <algorithm>
#include <optional>

namespace {

constexpr std::string_view PACKET_HEADER = "TAMBLE-LEAGUE-PACKET 1";
constexpr std::string_view TABLE_HEADER = "TAMBLE-LEAGUE-TABLE 1";
// Shared by league_name_allowed and league_name_sendable; "?" must stay out of it, since it is the
// replacement the second one puts in.
constexpr std::string_view REFUSED_CHARACTERS = "<>&\"'`|@\\";
constexpr std::size_t LINE_LIMIT = 200;

std::string decimal(std::uint64_t value) {
    return std::to_string(value);
}

// A decimal number without sign or leading zeros, at most `max`.
std::optional<std::uint64_t> number(std::string_view text, std::uint64_t max) {
    // Ten digits reach at most 9,999,999,999, so the sum below cannot overflow 64 bits before it
    // is compared with `max`. "0" passes, "007" and "" do not.
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > max) return std::nullopt;
    return value;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The largest value of each target type, so the casts in amount() and sequence() lose nothing.
constexpr std::uint64_t AMOUNT_MAX = 2'147'483'647;
constexpr std::uint64_t SEQUENCE_MAX = 4'294'967'295;

// The lines of a file, checked one by one in their fixed order. The first failure is kept, with
// its line number; every read after it gives nothing, so a parse reads straight through.
class StrictLines {
  public:
    // lines_ and the views handed out by value() and field() point into `text`, which has to
    // outlive them. An empty text is no failure here: it gives no lines, and the first
    // expect_exact reports it as truncated.
    explicit StrictLines(std::string_view text) {
        if (text.size() > LEAGUE_FILE_LIMIT) {
            fail_whole("larger than " + decimal(LEAGUE_FILE_LIMIT) + " bytes");
            return;
        }
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::size_t end = text.find('\n', pos);
            // A file cut short inside a line is caught here; one cut at a line end is caught later
            // by the missing END.
            if (end == std::string_view::npos) {
                fail_whole("truncated: the last line has no line end");
                return;
            }
            lines_.push_back(text.substr(pos, end - pos));
            pos = end + 1;
        }
        // All lines are checked before the first is read, so later messages can quote their text.
        // CR is code 13, so a file with CR LF line ends is refused.
        for (std::size_t i = 0; i < lines_.size() && error_.empty(); ++i) {
            if (lines_[i].size() > LINE_LIMIT) {
                fail_at(i, "longer than " + decimal(LINE_LIMIT) + " characters");
            } else if (std::any_of(lines_[i].begin(), lines_[i].end(), [](char c) {
                           const auto code = static_cast<unsigned char>(c);
                           return code < 32 || code > 126;
                       })) {
                fail_at(i, "holds a control character or a byte outside ASCII");
            }
        }
    }

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // The blank has to follow at once, so "TOP" does not match "TOPS 5". The answer is false after
    // a failure, which is what ends the TOP, BUSTER and BOARD loops.
    bool next_is(std::string_view keyword) const {
        if (!ok() || pos_ >= lines_.size()) return false;
        const std::string_view line = lines_[pos_];
        return line.starts_with(keyword) && line.size() > keyword.size() &&
               line[keyword.size()] == ' ';
    }
    void expect_exact(std::string_view line) {
        if (!ok()) return;
        if (pos_ >= lines_.size())
            return fail_whole("truncated: \"" + std::string(line) + "\" is missing");
        if (lines_[pos_] != line) return fail_at(pos_, "expected \"" + std::string(line) + "\"");
        ++pos_;
    }
    // The text after "KEYWORD ".
    std::string_view value(std::string_view keyword) {
        if (!ok()) return {};
        if (pos_ >= lines_.size()) {
            fail_whole("truncated: no " + std::string(keyword) + " line");
            return {};
        }
        if (!next_is(keyword)) {
            fail_at(pos_, "expected a " + std::string(keyword) + " line");
            return {};
        }
        // The cursor moves on here, so from now on the line being read is pos_ - 1; bad() and
        // fail_here() rely on that.
        return lines_[pos_++].substr(keyword.size() + 1);
    }
    // The next blank-separated field of `rest`, taken off its front.
    std::string_view field(std::string_view& rest, std::string_view what) {
        if (!ok()) return {};
        // From "5000 Red Fox" this takes "5000" and leaves "Red Fox". Two blanks in a row give an
        // empty word, which is refused. With no blank left, `rest` becomes empty and the next read
        // from it fails.
        const std::size_t blank = rest.find(' ');
        const std::string_view word = rest.substr(0, blank);
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        if (word.empty()) bad(what, word);
        return word;
    }
    void bad(std::string_view what, std::string_view text) {
        // After an earlier failure the value methods get empty text and refuse it again; the test
        // of ok() keeps the first message. It also keeps pos_ - 1 in range, since ok() here means
        // that a line was taken.
        if (ok()) fail_at(pos_ - 1, std::string(what) + " \"" + std::string(text) + "\" refused");
    }
    void fail_here(const std::string& why) {
        if (ok()) fail_at(pos_ - 1, why);
    }
    void expect_end() {
        // An unknown or misplaced line ends the loops before this and then fails as not being END.
        expect_exact("END");
        if (ok() && pos_ != lines_.size()) fail_at(pos_, "text after END");
    }

    std::uint32_t sequence(std::string_view text) {
        const auto value = number(text, SEQUENCE_MAX);
        if (!value || *value == 0) bad("sequence", text);
        return value ? static_cast<std::uint32_t>(*value) : 0;
    }
    std::int32_t amount(std::string_view text) {
        const auto value = number(text, AMOUNT_MAX);
        if (!value) bad("amount", text);
        return value ? static_cast<std::int32_t>(*value) : 0;
    }
    std::uint32_t count(std::string_view text, std::uint64_t max) {
        const auto value = number(text, max);
        if (!value) bad("count", text);
        return value ? static_cast<std::uint32_t>(*value) : 0;
    }
    FtnAddress address(std::string_view text) {
        const auto address = ftn_parse_address(text);
        if (!address) bad("address", text);
        return address.value_or(FtnAddress{});
    }
    std::string name(std::string_view text, std::size_t max_length) {
        if (!league_name_allowed(text, max_length)) bad("name", text);
        return std::string(text);
    }
    // "2026-03": four digits from 2000 on, a dash, two digits 01 to 12.
    LeagueMonth month(std::string_view text) {
        LeagueMonth month;
        // The length is tested first, so the indexing stays inside the text; stoi then sees four
        // digits and cannot throw. A wrong shape leaves the year 0, which the range test refuses.
        const bool shape = text.size() == 7 && text[4] == '-' &&
                           std::all_of(text.begin(), text.begin() + 4, is_digit) &&
                           is_digit(text[5]) && is_digit(text[6]);
        const int year = shape ? std::stoi(std::string(text.substr(0, 4))) : 0;
        const int m = shape ? (text[5] - '0') * 10 + (text[6] - '0') : 0;
        if (year < 2000 || m < 1 || m > 12) {
            bad("month", text);
            return month;
        }
        month.year = year;
        month.month = m;
        return month;
    }

  private:
    void fail_at(std::size_t index, const std::string& why) {
        error_ = "line " + decimal(index + 1) + ": " + why;
    }
    void fail_whole(const std::string& why) { error_ = why; }

    std::vector<std::string_view> lines_;
    std::size_t pos_ = 0;
    std::string error_;
};

// Checks length and characters only. A blank is not among them, which keeps the date a single
// field of its BUSTER line.
bool date_allowed(std::string_view date) {
    return !date.empty() && date.size() <= LEAGUE_DATE_LENGTH &&
           std::all_of(date.begin(), date.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '/'; });
}

// Equal neighbours pass: 500, 500, 300 is in order, 300, 500 is not. An empty list passes.
template <typename List>
bool descending(const List& list) {
    return std::is_sorted(list.begin(), list.end(),
                          [](const auto& a, const auto& b) { return a.amount > b.amount; });
}

}  // namespace

bool league_name_allowed(std::string_view name, std::size_t max_length) {
    if (name.empty() || name.size() > max_length || name.front() == ' ' || name.back() == ' ')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto code = static_cast<unsigned char>(c);
        return code >= 32 && code <= 126 && REFUSED_CHARACTERS.find(c) == std::string_view::npos;
    });
}

std::string league_name_sendable(std::string_view name, std::size_t max_length) {
    std::string out;
    for (char c : name) {
        const auto code = static_cast<unsigned char>(c);
        const bool refused =
            code < 32 || code > 126 || REFUSED_CHARACTERS.find(c) != std::string_view::npos;
        out.push_back(refused ? '?' : c);
    }
    out.erase(0, out.find_first_not_of(' '));
    out = out.substr(0, max_length);
    // The cut can leave a blank at the end, so the end is trimmed after it: "Red Fox" cut to 4 is
    // "Red " and becomes "Red". A name of blanks alone is empty by now and gives "?".
    out.erase(out.find_last_not_of(' ') + 1);
    return out.empty() ? "?" : out;
}

std::string format_league_month(const LeagueMonth& month) {
    std::string text = decimal(static_cast<std::uint64_t>(month.year)) + "-";
    if (month.month < 10) text += "0";
    return text + decimal(static_cast<std::uint64_t>(month.month));
}

std::string league_board_name(const LeagueTable& table, const FtnAddress& board) {
    for (const LeagueStanding& standing : table.boards)
        if (standing.board == board) return standing.name;
    return ftn_format_address(board);
}

// Prints the fields unchecked: a name that league_name_allowed refuses gives a file the parser
// refuses. Names end their lines because they may hold blanks.
std::string format_league_packet(const LeaguePacket& packet) {
    std::string out = std::string(PACKET_HEADER) + "\n";
    out += "LEAGUE " + packet.league + "\n";
    out += "BOARD " + ftn_format_address(packet.board) + "\n";
    out += "NAME " + packet.board_name + "\n";
    out += "MONTH " + format_league_month(packet.month) + "\n";
    out += "SEQUENCE " + decimal(packet.sequence) + "\n";
    // A negative amount would print as a 20-digit number through the cast, which number() refuses.
    for (const LeagueScore& score : packet.top)
        out += "TOP " + decimal(static_cast<std::uint64_t>(score.amount)) + " " + score.name + "\n";
    for (const LeagueBuster& buster : packet.busters)
        out += "BUSTER " + decimal(static_cast<std::uint64_t>(buster.amount)) + " " + buster.date +
               " " + buster.name + "\n";
    return out + "END\n";
}

std::string parse_league_packet(std::string_view text, LeaguePacket& result) {
    StrictLines lines(text);
    LeaguePacket packet;
    lines.expect_exact(PACKET_HEADER);
    packet.league = lines.name(lines.value("LEAGUE"), LEAGUE_TITLE_LENGTH);
    packet.board = lines.address(lines.value("BOARD"));
    packet.board_name = lines.name(lines.value("NAME"), LEAGUE_TITLE_LENGTH);
    packet.month = lines.month(lines.value("MONTH"));
    packet.sequence = lines.sequence(lines.value("SEQUENCE"));
    while (lines.next_is("TOP")) {
        std::string_view rest = lines.value("TOP");
        // Tested before the entry is added, so the tenth passes and the eleventh fails.
        if (packet.top.size() == LEAGUE_ENTRY_LIMIT) lines.fail_here("more than ten TOP lines");
        // A statement of its own, because field() has to cut the amount off `rest` before the name
        // is read.
        const std::int32_t amount = lines.amount(lines.field(rest, "amount"));
        packet.top.push_back({amount, lines.name(rest, LEAGUE_PLAYER_LENGTH)});
    }
    if (lines.ok() && !descending(packet.top)) lines.fail_here("TOP amounts not descending");
    while (lines.next_is("BUSTER")) {
        std::string_view rest = lines.value("BUSTER");
        if (packet.busters.size() == LEAGUE_ENTRY_LIMIT)
            lines.fail_here("more than ten BUSTER lines");
        const std::int32_t amount = lines.amount(lines.field(rest, "amount"));
        const std::string_view date = lines.field(rest, "date");
        if (!date_allowed(date)) lines.bad("date", date);
        packet.busters.push_back(
            {amount, std::string(date), lines.name(rest, LEAGUE_PLAYER_LENGTH)});
    }
    lines.expect_end();
    // On failure `result` stays as the caller passed it, not half filled.
    if (!lines.ok()) return lines.error();
    result = std::move(packet);
    return "";
}

std::string format_league_table(const LeagueTable& table) {
    std::string out = std::string(TABLE_HEADER) + "\n";
    out += "LEAGUE " + table.league + "\n";
    out += "HUB " + ftn_format_address(table.hub) + "\n";
    out += "MONTH " + format_league_month(table.month) + "\n";
    out += "SEQUENCE " + decimal(table.sequence) + "\n";
    for (const LeagueStanding& s : table.boards)
        out += "BOARD " + ftn_format_address(s.board) + " " + decimal(s.sequence) + " " +
               decimal(static_cast<std::uint64_t>(s.best)) + " " + decimal(s.players) + " " +
               decimal(s.busters) + " " + s.name + "\n";
    for (const LeagueEntry& e : table.top)
        out += "TOP " + ftn_format_address(e.board) + " " +
               decimal(static_cast<std::uint64_t>(e.amount)) + " " + e.name + "\n";
    return out + "END\n";
}

std::string parse_league_table(std::string_view text, LeagueTable& result) {
    StrictLines lines(text);
    LeagueTable table;
    lines.expect_exact(TABLE_HEADER);
    table.league = lines.name(lines.value("LEAGUE"), LEAGUE_TITLE_LENGTH);
    table.hub = lines.address(lines.value("HUB"));
    table.month = lines.month(lines.value("MONTH"));
    table.sequence = lines.sequence(lines.value("SEQUENCE"));
    while (lines.next_is("BOARD")) {
        std::string_view rest = lines.value("BOARD");
        if (table.boards.size() == LEAGUE_MEMBER_LIMIT)
            lines.fail_here("more than " + decimal(LEAGUE_MEMBER_LIMIT) + " boards");
        LeagueStanding s;
        s.board = lines.address(lines.field(rest, "address"));
        const std::string_view sequence = lines.field(rest, "sequence");
        // "0" is let through for a board with no packet yet; sequence() itself refuses it.
        s.sequence = sequence == "0" ? 0 : lines.sequence(sequence);
        s.best = lines.amount(lines.field(rest, "amount"));
        s.players = lines.count(lines.field(rest, "count"), LEAGUE_ENTRY_LIMIT);
        s.busters = lines.count(lines.field(rest, "count"), LEAGUE_ENTRY_LIMIT);
        s.name = lines.name(rest, LEAGUE_TITLE_LENGTH);
        // A board may stand once only, or league_board_name would give the first of two names.
        for (const LeagueStanding& other : table.boards)
            if (other.board == s.board) lines.fail_here("the board is listed twice");
        table.boards.push_back(std::move(s));
    }
    while (lines.next_is("TOP")) {
        std::string_view rest = lines.value("TOP");
        if (table.top.size() == LEAGUE_ENTRY_LIMIT) lines.fail_here("more than ten TOP lines");
        LeagueEntry e;
        e.board = lines.address(lines.field(rest, "address"));
        e.amount = lines.amount(lines.field(rest, "amount"));
        e.name = lines.name(rest, LEAGUE_PLAYER_LENGTH);
        // BOARD lines come before TOP lines, so the list is complete here, and league_board_name
        // finds a name for each accepted entry.
        const bool listed =
            std::any_of(table.boards.begin(), table.boards.end(),
                        [&](const LeagueStanding& s) { return s.board == e.board; });
        if (!listed) lines.fail_here("an entry of a board the table does not list");
        table.top.push_back(std::move(e));
    }
    if (lines.ok() && !descending(table.top)) lines.fail_here("TOP amounts not descending");
    lines.expect_end();
    if (!lines.ok()) return lines.error();
    result = std::move(table);
    return "";
}

std::string league_file_address(const FtnAddress& address) {
    std::string text =
        decimal(address.zone) + "-" + decimal(address.net) + "-" + decimal(address.node);
    if (address.point != 0) text += "." + decimal(address.point);
    return text;
}

std::string league_file_sequence(std::uint32_t sequence) {
    const std::string digits = decimal(sequence);
    // 42 gets eight zeros: 0000000042. min() keeps the unsigned subtraction from going below 0.
    return std::string(10 - std::min<std::size_t>(10, digits.size()), '0') + digits;
}
