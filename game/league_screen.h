#pragma once
// The [S]cores choice's last screen on a league board: the top ten across the league, each
// player with the board they play on.

// Shows the table the board keeps and waits for a key; nothing when the board is in no league
// or no table has come from the hub yet.
void show_league_top_ten();
