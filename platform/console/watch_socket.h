#pragma once
// The sockets on which a door serving a remote call offers its console: one per node, in a
// directory of the door directory that only the door's own user may enter, spoken to in whole
// messages (a type byte and its payload) by a watcher of that user or root alone.

#include <string>
#include <string_view>

namespace watch_message {
// Watcher to door.
inline constexpr char ATTACH = 'A';       // take the console's screen and keys
inline constexpr char LIST = 'L';         // say who is on the node, then part
inline constexpr char KEY = 'K';          // a key: its character, and its scan code after a 0
inline constexpr char SHELL_ENDED = 'e';  // the shell started for the door has ended
// Door to watcher.
inline constexpr char SCREEN = 'S';   // the whole screen (watch_screen_payload)
inline constexpr char BUSY = 'B';     // another watcher has the keys: who
inline constexpr char CALL = 'C';     // caller, minutes left and since when, tab-separated
inline constexpr char SHELL = 'D';    // start the sysop's shell here and say when it ends
inline constexpr char ENDED = 'E';    // the call is over
inline constexpr char REFUSED = 'R';  // this user may not watch: why
}  // namespace watch_message

// The directory's name in the door directory.
inline constexpr const char* WATCH_DIRECTORY = ".tamble-watch";

// Opens the nodes' directory in the current (door) directory. A door (`create`) makes it when
// missing and takes only a directory (never a link) of its own user's, closed to everyone else;
// a watcher takes its own user's, or as root anyone's. -1 and the reason otherwise.
int watch_open_directory(bool create, std::string& why);
// Fills a Unix socket address for `name` in the open directory, however long the door
// directory's own path is. False when it cannot be named.
bool watch_socket_address(int directory_fd, const std::string& name, void* address,
                          unsigned& length);
// A connected socket's peer: its user, and whether that user may use this node (the same user
// as this process, or root).
bool watch_peer_allowed(int fd, unsigned& peer_uid, int& peer_pid);
// One whole message, or nothing: false when the peer is gone or it would have to wait.
bool watch_send(int fd, char type, std::string_view payload);
// The next whole message; false at the end of the connection, on an error, or (on a socket that
// does not wait) when none is there, which `would_wait` then tells apart.
bool watch_receive(int fd, char& type, std::string& payload, bool* would_wait = nullptr);
// A user's name, or the number when it has none.
std::string watch_user_name(unsigned uid);
