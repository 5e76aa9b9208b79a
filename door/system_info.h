#pragma once
// The system-information listing on the local console: shown at start-up and by the sysop's
// "System Info" hot key.

void show_system_info();
