#pragma once
// A terminal that carries a caller is put in raw mode for the run: no echo, no line editing, no
// CR/LF translation, no signals from control keys. It is given back as it was on every way out:
// the exit chain, the end of main, and the crash signals.

// Puts the terminal on `fd` in raw mode and remembers how it was. False if `fd` is no terminal.
bool raw_terminal_enter(int fd);
// Gives every terminal back (async-signal-safe; callable more than once).
void raw_terminal_restore();
// Puts every terminal back in raw mode, after a stop (async-signal-safe).
void raw_terminal_reenter();
