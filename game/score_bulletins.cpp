/*
 * Renders the two score lists in three forms each, as an ANSI screen, as plain text and as an HTML
 * page, and writes each set of three into a directory. The text builders only return strings; the
 * write functions build all three texts first and then pass them to write_files, which needs the
 * caller's record lock. Names, dates and titles go through shown or html_text on their way out,
 * because the three forms differ in which bytes they can carry. The bulletin_ functions at the end
 * offer the same pieces to other bulletins.
 */
#include "game/score_bulletins.h"

#include "door/terminal.h"
#include "game/message_bar.h"
#include "game/month_title.h"
#include "platform/ascii.h"
#include "platform/control_sequences.h"
#include "platform/cp437.h"
#include "platform/dos/dos_files.h"
#include "platform/pc_colours.h"
#include "platform/pc_text.h"

namespace {

constexpr std::size_t COLUMNS = 80;
constexpr unsigned char FIRST_PRINTABLE = ' ';
constexpr unsigned char LAST_ASCII = 127;
// Together with LAST_ASCII this bounds the range 128..159, which a screen file must not carry.
constexpr unsigned char LAST_C1 = 159;
constexpr int LAST_ROW = 24;
constexpr std::string_view CRLF = "\r\n";
constexpr std::string_view RESET = csi_seq::SGR_RESET;
constexpr std::string_view CLEAR = csi_seq::ERASE_DISPLAY;
constexpr std::string_view FRAME_FILE = "TAMBHIGH.ANS";
constexpr std::size_t FRAME_LIMIT = 1 << 20;  // a screen file is a few KB

constexpr std::string_view TOP_TEN_HEADING = "T A M B L E   T O P   T E N";
constexpr std::string_view TOP_TEN_FOOT = "The top ten starts afresh each month.";
constexpr std::string_view BUSTERS_HEADING = "Tamble Limit Busters and Overall Scorers";
constexpr std::string_view BUSTERS_COLUMNS =
    "Name                         Highest Score                  Date of Game";
constexpr std::size_t BUSTERS_RULE = 72;

// Where the door's own screens write (score_screens.cpp).
constexpr int TITLE_ROW = 3;
// Rows and columns here count from 1, as the cursor sequences do; entry 1 stands on this row and
// entry i on row 7 + i.
constexpr int FIRST_ENTRY_ROW = 8;
constexpr int NAME_COLUMN = 18;
constexpr int AMOUNT_COLUMN = 49;
constexpr int BUSTER_FIRST_ROW = 5;
// Shared by the ANSI and the plain text list, so that the dollar sign and the date stand in the
// same columns in both.
constexpr int BUSTER_DOLLAR_COLUMN = 30;
constexpr int BUSTER_DATE_COLUMN = 63;

// What of CP437 a bulletin's encoding can carry as it is.
enum class Glyphs : std::uint8_t {
    // Every glyph: a page that gives each byte as its Unicode character.
    all,
    // A screen file sent byte for byte: 128..159 are letters on a PC, but the controls of 8-bit
    // terminals (155 is CSI), and in UTF-8 the second byte of each such control.
    no_c1,
    ascii,  // plain text has no glyphs above 127
};

// A name or date as a display file may hold it: control codes would act on the viewer's
// terminal, so each shows as "?", and so does every glyph the file's encoding cannot carry.
std::string shown(std::string_view text, Glyphs glyphs) {
    // One byte goes out for each byte in, so the length stays the same and callers may centre or
    // pad the result by its size.
    std::string out;
    for (char c : text) {
        // Where char is signed, bytes above 127 are negative; without the cast they would all
        // compare as control codes.
        const auto byte = static_cast<unsigned char>(c);
        // DEL is 127 and so not above LAST_ASCII, which is why it is tested by itself. Byte 155
        // becomes "?" for no_c1 and ascii but stays for all; byte 176 becomes "?" for ascii alone.
        const bool control = byte < FIRST_PRINTABLE || c == ascii::DEL;
        const bool refused = (glyphs == Glyphs::ascii && byte > LAST_ASCII) ||
                             (glyphs == Glyphs::no_c1 && byte > LAST_ASCII && byte <= LAST_C1);
        out.push_back(control || refused ? '?' : c);
    }
    return out;
}

// Pads but never cuts: text longer than the width is returned whole and pushes what follows to the
// right.
std::string padded_right(std::string_view text, std::size_t width) {
    std::string out(text);
    if (out.size() < width) out.append(width - out.size(), ' ');
    return out;
}

std::string padded_left(std::string_view text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + std::string(text)
                               : std::string(text);
}

std::string centred(std::string_view text) {
    // The 27 characters of the top ten heading get (80 - 27) / 2 = 26 blanks before them. An odd
    // remainder goes to the right side, and text of 80 or more is left as it is.
    return text.size() < COLUMNS ? std::string((COLUMNS - text.size()) / 2, ' ') + std::string(text)
                                 : std::string(text);
}

// The screen file up to its end of text, without the editors' trailer after it.
std::string frame_body(std::string_view frame) {
    // Without an end-of-text mark find gives npos and the whole file is kept. A mark left in would
    // stand before the names painted later, and a viewer that stops there would not show them.
    return std::string(frame.substr(0, frame.find(ascii::SUB)));
}

std::string ansi_end() {
    // The colours are reset and the cursor parked on row 24 before the end mark, so that what the
    // BBS prints next neither inherits the colours nor lands inside the list.
    return std::string(RESET) + ansi_goto_sequence(1, LAST_ROW) + ascii::SUB;
}

// HTML: every character of a name as text, never as markup.
std::string html_text(std::string_view cp437) {
    std::string out;
    // Control codes are replaced first, while the text is still one byte per character; after the
    // conversion to UTF-8 a character may take several bytes.
    for (char c : shown(cp437, Glyphs::all)) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                // The cast keeps the code in 0..255 for the lookup: byte 0x82 is an e with an
                // acute accent and leaves as two UTF-8 bytes.
                utf8_append(out, cp437_to_unicode(static_cast<std::uint8_t>(c)));
        }
    }
    return out;
}

// The PC colours of the door's screens, for the pages.
constexpr std::string_view PAGE_STYLE =
    "body{background:#000;color:#aaa;font-family:\"DejaVu Sans Mono\",monospace;margin:2em}"
    "h1{color:#ff5;font-size:1.4em;letter-spacing:.3em;text-transform:uppercase}"
    "h2{color:#fff;background:#00a;border:3px double #55f;display:inline-block;"
    "padding:.1em 1em;font-size:1em}"
    "table{border-collapse:collapse;background:#00a;border:3px double #55f}"
    "th{color:#ff5;text-align:left;padding:.2em 1em}"
    "td{padding:.1em 1em;border-left:1px solid #55f}"
    ".rank{color:#5ff;text-align:right}.name{color:#fff}"
    ".amount{color:#5ff;text-align:right}.date{color:#5f5}"
    "h1.busters{color:#5ff;letter-spacing:0;text-transform:none}"
    "table.busters{background:#000;border:none}.busters td{border:none}.busters th{color:#55f}"
    ".foot{color:#aaa}";

// Escapes the title itself, so callers pass it as plain text; a title already escaped would show
// its escapes on the page.
std::string page_start(std::string_view title) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           html_text(title) + "</title>\n<style>" + std::string(PAGE_STYLE) +
           "</style>\n</head>\n<body>\n";
}

// Closes the body and html elements that page_start leaves open, so the two belong together.
constexpr std::string_view PAGE_END = "</body>\n</html>\n";

// The name is a view and the contents are owned: whoever builds one must keep the name's
// characters alive until write_files returns.
struct BulletinFile {
    std::string_view name;
    std::string contents;
};

// Stops at the first file that fails. Files replaced before it stay replaced, so a set can be left
// part new and part old.
BulletinResult write_files(std::string_view dir, const BulletinFile (&files)[3],
                           const RecordLock& lock) {
    std::string prefix(dir);
    // An empty directory gets no slash, since that would turn the current directory into the root.
    // Either kind of trailing slash is accepted as it is.
    if (!prefix.empty() && prefix.back() != '/' && prefix.back() != '\\') prefix += '/';
    for (const BulletinFile& file : files) {
        const std::string path = prefix + std::string(file.name);
        dos_sweep_temporaries(path, lock);
        if (const int error = dos_replace_file(path, file.contents); error != 0) {
            return {error, "cannot write the score bulletin " + dos_absolute_path(path) + ": " +
                               dos_last_error_text()};
        }
    }
    return {};
}

// The index goes in unshifted and the loops here count from 1, so entry 1 is the list's element 1.
const TopTenEntry& entry_of(const TopTenList& top_ten, int i) {
    return top_ten[static_cast<std::size_t>(i)];
}

const WinnerEntry& entry_of(const WinnerList& winners, int i) {
    return winners[static_cast<std::size_t>(i)];
}

}  // namespace

std::string top_ten_title(std::int32_t month, std::int32_t year) {
    // The month's words end in a blank, so 3 and 2026 join to "for March 2026". A month outside
    // 1..12 gives no words and leaves the year alone. The cut to 30 characters also bounds the
    // centring on the ANSI screen.
    return pc_cut(month_title(month) + pc_decimal(year), 30);
}

std::string top_ten_bulletin_ansi(const TopTenList& top_ten, std::string_view title,
                                  std::string_view frame) {
    // Clears the screen and homes the cursor before the frame, which may rely on starting from an
    // empty screen in the top left corner.
    std::string out = std::string(RESET) + std::string(CLEAR) + ansi_goto_sequence(1, 1);
    if (!frame.empty()) {
        out += frame_body(frame);
    } else {
        // The same centring as in the plain text, but as a column counted from 1: 26 blanks to the
        // left mean column 27.
        const auto column = static_cast<int>((COLUMNS - TOP_TEN_HEADING.size()) / 2 + 1);
        out += ansi_goto_sequence(column, 1) + ansi_fore_sequence(pc_colour::YELLOW) +
               std::string(TOP_TEN_HEADING);
    }
    // As the door paints its screen over the frame.
    const std::string shown_title = shown(title, Glyphs::no_c1);
    // "for March 2026" has 14 characters and starts in column 40 - 7 = 33. The longest title from
    // top_ten_title, 30 characters, starts in column 25, well inside the screen.
    out += ansi_goto_sequence(40 - static_cast<int>(shown_title.size()) / 2, TITLE_ROW) +
           ansi_back_sequence(pc_colour::BLUE) + ansi_fore_sequence(pc_colour::WHITE) + shown_title;
    for (int i = 1; i <= TOP_TEN_COUNT; ++i) {
        const TopTenEntry& entry = entry_of(top_ten, i);
        const int row = FIRST_ENTRY_ROW + i - 1;
        // White is set again on each row because the amount before it has left the colour light
        // cyan. Both fields are placed by absolute position, so a name's length does not move its
        // amount.
        out += ansi_fore_sequence(pc_colour::WHITE) + ansi_back_sequence(pc_colour::BLUE) +
               ansi_goto_sequence(NAME_COLUMN, row) + shown(entry.name, Glyphs::no_c1) +
               ansi_goto_sequence(AMOUNT_COLUMN, row) + ansi_fore_sequence(pc_colour::LIGHT_CYAN) +
               format_amount(entry.amount);
    }
    return out + ansi_end();
}

// Fixed-width columns: a rank of 3, the name at its full length and an amount of 14, with three
// blanks between them. The heading, the rule and the rows must keep the same widths to line up.
std::string top_ten_bulletin_ascii(const TopTenList& top_ten, std::string_view title) {
    std::string out = centred(TOP_TEN_HEADING) + std::string(CRLF) +
                      centred(shown(title, Glyphs::ascii)) + std::string(CRLF) + std::string(CRLF);
    const std::string indent(10, ' ');
    out += indent + "  #   " + padded_right("Player", PLAYER_NAME_LENGTH) + "   " +
           padded_left("Bankroll", 14) + std::string(CRLF);
    out += indent + " --   " + std::string(PLAYER_NAME_LENGTH, '-') + "   " + std::string(14, '-') +
           std::string(CRLF);
    for (int i = 1; i <= TOP_TEN_COUNT; ++i) {
        const TopTenEntry& entry = entry_of(top_ten, i);
        // Fourteen places hold the longest 32-bit amount exactly: "-2,147,483,648" has 14
        // characters.
        out += indent + padded_left(pc_decimal(i), 3) + "   " +
               padded_right(shown(entry.name, Glyphs::ascii), PLAYER_NAME_LENGTH) + "   " +
               padded_left(format_amount(entry.amount), 14) + std::string(CRLF);
    }
    return out + std::string(CRLF) + centred(TOP_TEN_FOOT) + std::string(CRLF);
}

std::string top_ten_bulletin_html(const TopTenList& top_ten, std::string_view title) {
    std::string out = page_start("Tamble: top ten " + std::string(title));
    // The title is escaped here as well, because page_start escapes only the copy it puts in the
    // page's head.
    out += "<h1>Tamble Top Ten</h1>\n<h2>" + html_text(title) + "</h2>\n";
    out += "<table>\n<tr><th>#</th><th>Player</th><th>Bankroll</th></tr>\n";
    for (int i = 1; i <= TOP_TEN_COUNT; ++i) {
        const TopTenEntry& entry = entry_of(top_ten, i);
        // The name comes from a player and must be escaped; the rank and the amount consist of
        // digits, commas and a minus sign and go in directly.
        out += "<tr><td class=\"rank\">" + pc_decimal(i) + "</td><td class=\"name\">" +
               html_text(entry.name) + "</td><td class=\"amount\">" + format_amount(entry.amount) +
               "</td></tr>\n";
    }
    out += "</table>\n<p class=\"foot\">" + html_text(TOP_TEN_FOOT) + "</p>\n";
    return out + std::string(PAGE_END);
}

std::string limit_busters_bulletin_ansi(const WinnerList& winners) {
    std::string out = std::string(RESET) + std::string(CLEAR) + ansi_goto_sequence(1, 1) +
                      ansi_fore_sequence(pc_colour::LIGHT_CYAN) + std::string(BUSTERS_HEADING) +
                      ansi_goto_sequence(1, 3) + ansi_fore_sequence(pc_colour::LIGHT_BLUE) +
                      std::string(BUSTERS_COLUMNS) + ansi_goto_sequence(1, 4) +
                      ansi_fore_sequence(pc_colour::WHITE) + std::string(BUSTERS_RULE, '-');
    // The oldest at the top, the newest (entry 1) on the last row, as on the door's screen.
    int row = BUSTER_FIRST_ROW;
    // The row rises while the index falls: entry WINNER_COUNT stands on row 5 and entry 1 on row
    // WINNER_COUNT + 4. More than 20 entries would run past row 24.
    for (int i = WINNER_COUNT; i >= 1; --i, ++row) {
        const WinnerEntry& entry = entry_of(winners, i);
        out += ansi_fore_sequence(pc_colour::LIGHT_CYAN) + ansi_goto_sequence(1, row) +
               shown(entry.name, Glyphs::no_c1) + ansi_goto_sequence(BUSTER_DOLLAR_COLUMN, row) +
               ansi_fore_sequence(pc_colour::LIGHT_GREEN) + "$" +
               ansi_fore_sequence(pc_colour::WHITE) + format_amount(entry.amount) +
               ansi_goto_sequence(BUSTER_DATE_COLUMN, row) +
               ansi_fore_sequence(pc_colour::LIGHT_GREEN) + shown(entry.date, Glyphs::no_c1);
    }
    return out + ansi_end();
}

std::string limit_busters_bulletin_ascii(const WinnerList& winners) {
    std::string out = std::string(BUSTERS_HEADING) + std::string(CRLF) + std::string(CRLF) +
                      std::string(BUSTERS_COLUMNS) + std::string(CRLF) +
                      std::string(BUSTERS_RULE, '-') + std::string(CRLF);
    for (int i = WINNER_COUNT; i >= 1; --i) {
        const WinnerEntry& entry = entry_of(winners, i);
        // Padding the name to 29 characters puts the dollar sign in column 30. A longer name is
        // not cut and moves the sign to the right.
        std::string line =
            padded_right(shown(entry.name, Glyphs::ascii), BUSTER_DOLLAR_COLUMN - 1) + "$" +
            format_amount(entry.amount);
        // The name, sign and amount are padded together to 62, so the date starts in column 63
        // however long the amount is.
        line = padded_right(line, BUSTER_DATE_COLUMN - 1) + shown(entry.date, Glyphs::ascii);
        // Without a date the padding would end the line in blanks. The dollar sign is always in
        // the line, so the search finds a character to stop at.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + std::string(CRLF);
    }
    return out;
}

std::string limit_busters_bulletin_html(const WinnerList& winners) {
    std::string out = page_start(BUSTERS_HEADING);
    out += "<h1 class=\"busters\">" + html_text(BUSTERS_HEADING) + "</h1>\n";
    out +=
        "<table class=\"busters\">\n<tr><th>Name</th><th>Highest Score</th><th>Date of "
        "Game</th></tr>\n";
    // Counts down as the other two forms do, so the newest entry is the last row of the table.
    for (int i = WINNER_COUNT; i >= 1; --i) {
        const WinnerEntry& entry = entry_of(winners, i);
        out += "<tr><td class=\"name\">" + html_text(entry.name) + "</td><td class=\"amount\">$" +
               format_amount(entry.amount) + "</td><td class=\"date\">" + html_text(entry.date) +
               "</td></tr>\n";
    }
    return out + "</table>\n" + std::string(PAGE_END);
}

BulletinResult write_top_ten_bulletins(std::string_view dir, const TopTenList& top_ten,
                                       std::string_view title, const RecordLock& lock) {
    std::string frame;
    // The frame is read from the current directory, not from `dir`. If the read fails, whatever it
    // left is dropped, and the empty frame makes the ANSI text draw its own heading instead.
    if (dos_read_file(FRAME_FILE, frame, FRAME_LIMIT) != 0) frame.clear();
    const BulletinFile files[3] = {
        {"TOP10.ANS", top_ten_bulletin_ansi(top_ten, title, frame)},
        {"TOP10.ASC", top_ten_bulletin_ascii(top_ten, title)},
        {"TOP10.HTM", top_ten_bulletin_html(top_ten, title)},
    };
    return write_files(dir, files, lock);
}

BulletinResult write_limit_buster_bulletins(std::string_view dir, const WinnerList& winners,
                                            const RecordLock& lock) {
    // All three texts are complete before the first file is touched, as with the top ten.
    const BulletinFile files[3] = {
        {"BUSTERS.ANS", limit_busters_bulletin_ansi(winners)},
        {"BUSTERS.ASC", limit_busters_bulletin_ascii(winners)},
        {"BUSTERS.HTM", limit_busters_bulletin_html(winners)},
    };
    return write_files(dir, files, lock);
}

std::string bulletin_text(std::string_view text, bool ascii_only) {
    // There is no choice here for the set with every glyph: text for a page goes through
    // bulletin_html_text, which converts it as well.
    return shown(text, ascii_only ? Glyphs::ascii : Glyphs::no_c1);
}

std::string bulletin_html_text(std::string_view text) {
    return html_text(text);
}

std::string bulletin_page(std::string_view title, std::string_view body) {
    // The title is escaped but the body goes in as it stands, so the caller must have passed names
    // and dates in it through bulletin_html_text.
    return page_start(title) + std::string(body) + std::string(PAGE_END);
}

BulletinResult write_bulletin_set(std::string_view dir, std::string_view stem, std::string ansi,
                                  std::string ascii, std::string html, const RecordLock& lock) {
    // These strings own the names that the array below only views, so they must live until
    // write_files has returned; a temporary in the array would leave its view dangling.
    const std::string ans = std::string(stem) + ".ANS", asc = std::string(stem) + ".ASC",
                      htm = std::string(stem) + ".HTM";
    // The texts were taken by value and are moved on, which spares copying whole pages.
    const BulletinFile files[3] = {
        {ans, std::move(ansi)}, {asc, std::move(ascii)}, {htm, std::move(html)}};
    return write_files(dir, files, lock);
}
