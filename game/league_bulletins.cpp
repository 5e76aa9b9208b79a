/*
 * Renders one league table as a colour screen, plain text and a web page, and writes the three as
 * a set named LEAGUE. The builders read nothing but the table and share its title, so they agree
 * on month and ranking; they differ in layout and in the screen's limit on boards. Player and
 * board names pass through bulletin_text or bulletin_html_text before they are placed among
 * control sequences or tags.
 */
#include "game/league_bulletins.h"

#include "door/terminal.h"
#include "game/message_bar.h"
#include "game/month_title.h"
#include "platform/ascii.h"
#include "platform/control_sequences.h"
#include "platform/pc_colours.h"
#include "platform/pc_text.h"

namespace {

constexpr std::string_view CRLF = "\r\n";
constexpr int BOARD_COLUMN = 50;
constexpr int AMOUNT_COLUMN = 30;
constexpr int FIRST_ENTRY_ROW = 5;
// Ten entries from row 5 end at row 14, the headings stand on row 16 and seven standings fill rows
// 17 to 23, which leaves LAST_ROW for the cursor.
constexpr int FIRST_STANDING_ROW = 17;
constexpr int LAST_ROW = 24;
// The standings that fit below the top ten on an 80x24 screen; the text and the page hold all.
constexpr std::size_t STANDINGS_ON_SCREEN = 7;

// Text wider than `width` comes back whole, not cut, so in the plain text an overlong name pushes
// the rest of its line to the right.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string right(const std::string& text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string heading(const LeagueTable& table) {
    return table.league + ": top ten " + league_title(table);
}

}  // namespace

// The year is joined on without a blank, so month_title has to bring its own trailing one.
std::string league_title(const LeagueTable& table) {
    return month_title(table.month.month) + pc_decimal(table.month.year) + " across the league";
}

// Fields in the rows are placed by absolute cursor positions, so a short name needs no padding.
// The headings are padded instead: 29 columns for "Name" put "Bankroll" at column 30, and 20 more
// put "Board" at 50. A changed column constant therefore moves both together.
std::string league_bulletin_ansi(const LeagueTable& table) {
    std::string out =
        std::string(csi_seq::SGR_RESET) + std::string(csi_seq::ERASE_DISPLAY) +
        ansi_goto_sequence(1, 1) + ansi_fore_sequence(pc_colour::LIGHT_CYAN) +
        bulletin_text(heading(table), false) + ansi_goto_sequence(1, 3) +
        ansi_fore_sequence(pc_colour::LIGHT_BLUE) + padded("Name", AMOUNT_COLUMN - 1) +
        padded("Bankroll", BOARD_COLUMN - AMOUNT_COLUMN) + "Board" + ansi_goto_sequence(1, 4) +
        ansi_fore_sequence(pc_colour::WHITE) + std::string(72, '-');
    int row = FIRST_ENTRY_ROW;
    for (const LeagueEntry& entry : table.top) {
        out += ansi_goto_sequence(1, row) + ansi_fore_sequence(pc_colour::LIGHT_CYAN) +
               bulletin_text(entry.name, false) + ansi_goto_sequence(AMOUNT_COLUMN, row) +
               ansi_fore_sequence(pc_colour::LIGHT_GREEN) + "$" +
               ansi_fore_sequence(pc_colour::WHITE) + format_amount(entry.amount) +
               ansi_goto_sequence(BOARD_COLUMN, row) + ansi_fore_sequence(pc_colour::LIGHT_GREEN) +
               bulletin_text(league_board_name(table, entry.board), false);
        ++row;
    }
    out += ansi_goto_sequence(1, FIRST_STANDING_ROW - 1) +
           ansi_fore_sequence(pc_colour::LIGHT_BLUE) + padded("Board", AMOUNT_COLUMN - 1) +
           padded("Best", BOARD_COLUMN - AMOUNT_COLUMN) + "Players  Busters";
    row = FIRST_STANDING_ROW;
    for (std::size_t i = 0; i < table.boards.size() && i < STANDINGS_ON_SCREEN; ++i, ++row) {
        const LeagueStanding& s = table.boards[i];
        // The name is cut to 28 characters, so column 29 stays blank before the amount. The counts
        // are right-aligned to 7 and 9, the widths of "Players" and of "Busters" with the two
        // blanks before it.
        out += ansi_goto_sequence(1, row) + ansi_fore_sequence(pc_colour::LIGHT_GREEN) +
               bulletin_text(pc_cut(s.name, AMOUNT_COLUMN - 2), false) +
               ansi_goto_sequence(AMOUNT_COLUMN, row) + ansi_fore_sequence(pc_colour::WHITE) + "$" +
               format_amount(s.best) + ansi_goto_sequence(BOARD_COLUMN, row) +
               right(pc_decimal(s.players), 7) + right(pc_decimal(s.busters), 9);
    }
    // Parks the cursor below the standings and closes with SUB, the DOS end-of-file mark.
    return out + std::string(csi_seq::SGR_RESET) + ansi_goto_sequence(1, LAST_ROW) + ascii::SUB;
}

// Columns come from padding alone: 3 for the rank, 2 blanks and 31 for the name make the 36 of the
// first heading, then 14 for the amount and 3 blanks before the board.
std::string league_bulletin_ascii(const LeagueTable& table) {
    std::string out = bulletin_text(heading(table), true) + std::string(CRLF) + std::string(CRLF);
    out += padded("  #  Player", 36) + right("Bankroll", 14) + "   Board" + std::string(CRLF);
    out += std::string(75, '-') + std::string(CRLF);
    int rank = 1;
    for (const LeagueEntry& entry : table.top) {
        out += right(pc_decimal(rank++), 3) + "  " + padded(bulletin_text(entry.name, true), 31) +
               right(format_amount(entry.amount), 14) + "   " +
               bulletin_text(league_board_name(table, entry.board), true) + std::string(CRLF);
    }
    out += std::string(CRLF) + padded("Board", 42) + right("Best", 14) + "  Players  Busters" +
           std::string(CRLF) + std::string(75, '-') + std::string(CRLF);
    for (const LeagueStanding& s : table.boards) {
        out += padded(bulletin_text(s.name, true), 42) + right(format_amount(s.best), 14) +
               right(pc_decimal(s.players), 9) + right(pc_decimal(s.busters), 9) +
               std::string(CRLF);
    }
    return out;
}

std::string league_bulletin_html(const LeagueTable& table) {
    std::string body = "<h1>" + bulletin_html_text(table.league) + "</h1>\n<h2>" +
                       bulletin_html_text("Top ten " + league_title(table)) + "</h2>\n";
    body += "<table>\n<tr><th>#</th><th>Player</th><th>Bankroll</th><th>Board</th></tr>\n";
    // Ranks follow the order of `table.top`; nothing is sorted here, and equal bankrolls get
    // different ranks.
    int rank = 1;
    for (const LeagueEntry& entry : table.top) {
        body += "<tr><td class=\"rank\">" + pc_decimal(rank++) + "</td><td class=\"name\">" +
                bulletin_html_text(entry.name) + "</td><td class=\"amount\">" +
                format_amount(entry.amount) + "</td><td class=\"date\">" +
                bulletin_html_text(league_board_name(table, entry.board)) + "</td></tr>\n";
    }
    body +=
        "</table>\n<h2>Boards</h2>\n<table>\n<tr><th>Board</th><th>Best</th><th>Players</th>"
        "<th>Busters</th></tr>\n";
    for (const LeagueStanding& s : table.boards) {
        body += "<tr><td class=\"name\">" + bulletin_html_text(s.name) +
                "</td><td class=\"amount\">" + format_amount(s.best) +
                "</td><td class=\"amount\">" + pc_decimal(s.players) +
                "</td><td class=\"amount\">" + pc_decimal(s.busters) + "</td></tr>\n";
    }
    return bulletin_page(heading(table), body + "</table>\n");
}

// All three texts are built before write_bulletin_set is called, and its result goes back
// unchanged.
BulletinResult write_league_bulletins(std::string_view dir, const LeagueTable& table,
                                      const RecordLock& lock) {
    return write_bulletin_set(dir, "LEAGUE", league_bulletin_ansi(table),
                              league_bulletin_ascii(table), league_bulletin_html(table), lock);
}
