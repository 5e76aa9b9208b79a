#pragma once
// The score bulletins: the top ten and the limit busters as files a BBS shows in its menus and
// on the web, written into the directory that BULLETINS in TAMBLE.CTL names whenever the scores
// change, and on demand (tamble --bulletins DIR).
//   TOP10.ANS, BUSTERS.ANS   the door's own score screen: 80x24, CP437 and ANSI, ending with ^Z
//   TOP10.ASC, BUSTERS.ASC   plain ASCII text with CR LF line ends
//   TOP10.HTM, BUSTERS.HTM   a small self-contained HTML page

#include <string>
#include <string_view>

#include "game/game_file_format.h"
#include "platform/dos/record_lock.h"

// The texts, pure. `title` is the top ten's month ("for March 2026"); `frame` is the high-score
// screen file (TAMBHIGH.ANS) the ANSI top ten is drawn on, "" for none.
std::string top_ten_bulletin_ansi(const TopTenList& top_ten, std::string_view title,
                                  std::string_view frame);
std::string top_ten_bulletin_ascii(const TopTenList& top_ten, std::string_view title);
std::string top_ten_bulletin_html(const TopTenList& top_ten, std::string_view title);
std::string limit_busters_bulletin_ansi(const WinnerList& winners);
std::string limit_busters_bulletin_ascii(const WinnerList& winners);
std::string limit_busters_bulletin_html(const WinnerList& winners);

// What writing a set of bulletins met: 0 and "", or the DOS error number of the first file that
// could not be written and a line for the sysop saying which and why. Nothing of the game
// depends on a bulletin, so a failure never ends a call.
struct BulletinResult {
    int error = 0;
    std::string message;
};
// The three files of one list, each by atomic replacement into `dir`, with the door directory's
// lock held (`lock`), so that the nodes never write them over each other. The top ten's ANSI
// screen is drawn on the door directory's TAMBHIGH.ANS.
BulletinResult write_top_ten_bulletins(std::string_view dir, const TopTenList& top_ten,
                                       std::string_view title, const RecordLock& lock);
BulletinResult write_limit_buster_bulletins(std::string_view dir, const WinnerList& winners,
                                            const RecordLock& lock);
// The top ten's title for a month and year, as its screen shows it ("for March 2026").
std::string top_ten_title(std::int32_t month, std::int32_t year);

// The pieces of these bulletins for the door's other bulletins (the league's): a name or date as
// a display file may hold it, the same as HTML text, a whole page around `body`, and the three
// files STEM.ANS, STEM.ASC and STEM.HTM written as above.
std::string bulletin_text(std::string_view text, bool ascii_only);
std::string bulletin_html_text(std::string_view text);
std::string bulletin_page(std::string_view title, std::string_view body);
BulletinResult write_bulletin_set(std::string_view dir, std::string_view stem, std::string ansi,
                                  std::string ascii, std::string html, const RecordLock& lock);
