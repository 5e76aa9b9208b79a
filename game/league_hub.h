#pragma once
// tamble --league-hub: one round of the league's hub, run by the coordinator from the mailer's
// event or cron in the hub's directory (LEAGUE.CTL, the member list). It takes the members'
// packets from the secure inbound, merges the accepted ones into the month's league table and
// attaches the table to every member that has not had it yet. The hub keeps each member's last
// accepted packet in BOARDS/, the table in LEAGUE.TBL, and the attached copies in LEAGUE.OUT/.

// The round's exit code: 0, or the control file's or a file's failure (said on standard error).
int run_league_hub();
