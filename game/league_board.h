#pragma once
// A member board's side of the league: its packet to the hub through the mailer's outbound, and
// the league table taken from the mailer's secure inbound and kept in the door directory
// (TAMBLE.LGT, with the last packet sent in TAMBLE.LGP). Nothing here ends a call: every failure
// and every refused file is one line in the log.

#include "game/game_file_format.h"
#include "game/league_packet.h"
#include "platform/dos/record_lock.h"

// With the door directory's lock held. The board's packet (its top ten when `this_month`, else
// none, and its limit busters) attached to the hub, unless it holds what the last one handed to
// the mailer held and `always` is false. Nothing is awaited: a mailer busy with the hub leaves
// the packet for the next change. 0, or the DOS error number of the failure, which is logged
// (a busy mailer only with `log_busy`).
int league_send_packet(const RecordLock& lock, const TopTenList& top_ten, const WinnerList& winners,
                       bool this_month, bool always, bool log_busy);
// With the lock held: each league file in the inbound checked and moved aside, the newest good
// one kept, and the league bulletins written from it. The number of tables kept.
int league_import(const RecordLock& lock);
// The table the board keeps; false when it has none.
bool league_kept_table(LeagueTable& table);
