#pragma once
// The system-information listing on the local console: what start-up learnt about the run.
// Shown once by start-up and again by the sysop's "System Info" hot key.

// The listing and its 250 ms pause.
void show_system_info();
// The listing alone: start-up's, when no console shows it and the pause would only keep the
// caller from the first byte.
void write_system_info();
