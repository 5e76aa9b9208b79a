#pragma once
// The three kinds without a drop file: a maintenance run, a name typed at the console, and the
// sysop under the sysop's own name. Each fills the caller part of door_info; none can fail.

void maint_logon();
void local_logon();
void sysop_logon();
