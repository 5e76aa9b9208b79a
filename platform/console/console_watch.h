#pragma once
// A remote call's console, offered on the node's watch socket (watch_socket.h) to the sysop's
// `tamble --watch N`: the screen goes out as it changes, the watcher's keys come in as the
// sysop's, and the sysop's shell runs on the watcher's side, as the watcher's user. Nothing of it
// reaches the caller, and a watcher that goes away leaves the call as it was.

#include <string>

struct WatchedCall {
    std::string caller;
    int minutes_left = 0;
    std::string since;  // the time the call began
};
using WatchedCallProc = WatchedCall (*)();

// Offers node `node`'s console; `describe` says who is on the call for the nodes' list. False,
// with the reason, when it cannot be offered (the call goes on unwatched).
bool console_watch_offer(unsigned node, WatchedCallProc describe, std::string& why);
bool console_watch_offered();
// A watcher holds the console's keys.
bool console_watched();
// Takes what the watchers sent (the console's keys into the keyboard) and sends the screen when
// it changed. At the waits every time; at the key checks only what a wait found ready, and the
// screen at the paint pace.
void console_watch_serve(bool at_wait);
// Has the watcher start the sysop's shell on its own terminal and waits until it says the shell
// ended, or goes away. False without a watcher.
bool console_watch_shell();
// Tells a watcher the call is over, and takes the socket away (also on every way out).
void console_watch_close();
