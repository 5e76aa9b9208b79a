/*
 * Connects the sysop's terminal to a node's door over a local socket, or asks each node's door
 * which call it serves. Attaching first settles the handshake, whose answer is already the first
 * screen, and only then opens the console. From there one loop applies incoming screens to the
 * program's screen, runs a shell when the door asks for one, and sends keys back. It ends with the
 * detach key or with the end of the connection. Listing uses the same connection step with a
 * different request and prints what the doors answer.
 */
#include "platform/console/watch_client.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/console/watch_screen.h"
#include "platform/console/watch_socket.h"
#include "platform/error_stream.h"
#include "platform/events.h"
#include "platform/process.h"

namespace {

// Control-] leaves: the door's rules give it no meaning, and terminals send it as one byte.
constexpr std::uint8_t DETACH_KEY = 0x1D;
constexpr const char* DETACH_NAME = "Ctrl-]";
// How long the door has to answer; it serves its sockets at its next wait.
constexpr int ANSWER_MS = 5000;
constexpr auto NOTE_TIME = std::chrono::seconds(5);

// Text from the door goes to the sysop's terminal, so every byte outside printable ASCII becomes a
// dot: an escape sequence such as ESC [2J comes out as ".[2J" and has no effect.
std::string printable(std::string_view text) {
    std::string out;
    for (const char c : text)
        out += (c >= 32 && c < 127) ? c : '.';
    return out;
}

// Returns a connected descriptor the caller must close, or -1 with the reason in `why`. Sequenced
// packets keep message boundaries, so one receive is one message, and close-on-exec keeps the
// socket out of a shell started later.
int connect_node(int directory_fd, const std::string& name, std::string& why) {
    sockaddr_un address{};
    unsigned length = 0;
    if (!watch_socket_address(directory_fd, name, &address, length)) {
        why = "its socket cannot be named";
        return -1;
    }
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        // Saved first, because close may change errno.
        const int error = errno;
        close(fd);
        if (error == ENOENT) {
            why = "no door serves a call on it here";
        } else if (error == ECONNREFUSED) {
            why = "its door has gone (its socket is replaced when the node serves a call again)";
        } else {
            why = std::strerror(error);
        }
        return -1;
    }
    // A socket is the door's only if it runs as this user (or root): anyone else's is not ours
    // to type into.
    unsigned uid = 0;
    int pid = 0;
    // The check also fills in `uid`, which the refusal names. Root may attach whoever owns the
    // door.
    if (!watch_peer_allowed(fd, uid, pid) && getuid() != 0) {
        close(fd);
        why = "its socket belongs to another user (" + watch_user_name(uid) + ")";
        return -1;
    }
    return fd;
}

// False on a timeout, a poll error or a failed receive. A hang-up also wakes the poll, and the
// receive then tells it from a message.
bool await_message(int fd, int timeout_ms, char& type, std::string& payload) {
    pollfd ready{fd, POLLIN, 0};
    int n;
    do {
        n = poll(&ready, 1, timeout_ms);
    } while (n < 0 && errno == EINTR);
    return n > 0 && watch_receive(fd, type, payload);
}

std::string node_name(unsigned node) {
    return std::to_string(node);
}

// The note that names the detach key, over the bottom row for the first seconds.
void show_note(unsigned node) {
    const std::string note = " Watching node " + node_name(node) + ": your keys are the sysop's; " +
                             DETACH_NAME + " detaches, the call goes on.";
    const int row = screen.rows;
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
        const auto at = static_cast<std::size_t>((row - 1) * SCREEN_COLUMNS + column - 1);
        const std::size_t i = static_cast<std::size_t>(column - 1);
        // The cells are written directly, so the cursor and current colours stay as the door set
        // them. Attribute 0x70 is black on light grey; a note longer than 80 characters is cut at
        // the edge.
        screen.cells[at] =
            ScreenCell{static_cast<std::uint8_t>(i < note.size() ? note[i] : ' '), 0x70};
    }
    // Direct cell writes bypass the screen functions, so the change must be counted here for the
    // host to repaint.
    ++screen.generation;
}

void run_shell_for_door(int fd) {
    int terminal_in = -1, terminal_out = -1;
    if (console_sysop_terminal(terminal_in, terminal_out))
        run_command_interpreter(terminal_in, terminal_out);
    // Sent even when no terminal was available for a shell, so the door hears an end to each
    // request.
    watch_send(fd, watch_message::SHELL_ENDED, "");
}

// Sends the sysop's keys on; false once the detach key was pressed.
bool send_keys(int fd) {
    while (keyboard_key_pressed()) {
        const std::uint8_t code = keyboard_read_key();
        if (code == DETACH_KEY) return false;
        std::string key(2, '\0');
        key[0] = static_cast<char>(code);
        // A zero byte announces an extended key whose second byte follows, and the pair travels in
        // one message. An ordinary key travels as its code and a zero. The second byte is not
        // compared with the detach key.
        if (code == 0) {
            if (!keyboard_key_pressed()) continue;
            key[1] = static_cast<char>(keyboard_read_key());
        }
        watch_send(fd, watch_message::KEY, key);
    }
    return true;
}

enum class Outcome { detached, ended };

// `last_screen` holds the newest screen that could be applied, without the note, so that the row
// under the note can be put back when its time is up.
Outcome watch_loop(int fd, unsigned node, std::string last_screen) {
    auto note_until = std::chrono::steady_clock::now() + NOTE_TIME;
    bool note_shown = true;
    show_note(node);
    event_watch_fd(fd);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (note_shown && now >= note_until) {
            note_shown = false;
            watch_apply_screen(last_screen);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(note_until - now);
        // Less than a millisecond left rounds down to 0, so the wait is at least 1. Once the note
        // is gone there is no deadline and the wait has no limit.
        event_wait(note_shown ? std::max<std::int64_t>(left.count(), 1) : -1);
        // Takes every message already queued before waiting again. `would_wait` separates an empty
        // queue from a closed connection, which ends the watch.
        for (;;) {
            char type = 0;
            std::string payload;
            bool would_wait = false;
            if (!watch_receive(fd, type, payload, &would_wait)) {
                if (would_wait) break;
                return Outcome::ended;  // the door has gone
            }
            if (type == watch_message::ENDED) return Outcome::ended;
            if (type == watch_message::SCREEN && watch_apply_screen(payload)) {
                last_screen = std::move(payload);
                // The new screen has just overwritten the bottom row, so the note goes back on
                // top.
                if (note_shown) show_note(node);
            }
            if (type == watch_message::SHELL) run_shell_for_door(fd);
        }
        // A wait that found the socket hung up watches it no more; its end is read above.
        event_watch_fd(fd);
        if (!send_keys(fd)) return Outcome::detached;
    }
}

}  // namespace

bool watch_attach(unsigned node) {
    const std::string name = node_name(node);
    std::string why;
    const int directory_fd = watch_open_directory(false, why);
    const int fd = directory_fd < 0 ? -1 : connect_node(directory_fd, name, why);
    if (directory_fd >= 0) close(directory_fd);
    if (fd < 0) {
        error_stream_line("tamble: cannot watch node " + name + ": " + why);
        return false;
    }
    char type = 0;
    std::string payload;
    // `type` stays 0 if nothing arrives, which leads to the "did not answer" reason below.
    const bool answered =
        watch_send(fd, watch_message::ATTACH, "") && await_message(fd, ANSWER_MS, type, payload);
    if (!answered || type != watch_message::SCREEN) {
        close(fd);
        if (type == watch_message::BUSY)
            why = "it is watched already by " + printable(payload) + "; one watcher has the keys";
        else if (type == watch_message::REFUSED)
            why = printable(payload);
        else
            why = "its door did not answer";
        error_stream_line("tamble: cannot watch node " + name + ": " + why);
        return false;
    }
    // Opened only after the door has accepted, so the refusals above are printed on an untouched
    // terminal.
    if (!console_open()) {
        close(fd);
        error_stream_line("tamble: --watch needs a terminal to show node " + name + " on");
        return false;
    }
    keyboard_set_sysop_keys(true);
    watch_apply_screen(payload);
    const Outcome outcome = watch_loop(fd, node, payload);
    // Forgotten before it is closed, since the system may give the same descriptor number to
    // something else.
    event_forget_fd(fd);
    close(fd);
    // The terminal must be given back before the closing message is written on it.
    console_close();
    write_standard_output(outcome == Outcome::detached
                              ? "tamble: detached from node " + name + "; the call goes on.\n"
                              : "tamble: the call on node " + name + " has ended.\n");
    return true;
}

bool watch_list_nodes(bool for_scripts) {
    std::string why;
    const int directory_fd = watch_open_directory(false, why);
    // Keyed by number, so node 10 is listed after node 9 and not after node 1.
    std::map<unsigned, std::string> lines;
    if (directory_fd >= 0) {
        DIR* listing = fdopendir(dup(directory_fd));
        std::vector<std::string> names;
        while (listing != nullptr) {
            const dirent* entry = readdir(listing);
            if (entry == nullptr) break;
            const std::string entry_name = entry->d_name;
            // Only names of one to five digits count as nodes. That skips "." and "..", and keeps
            // the later number conversion from throwing.
            if (!entry_name.empty() && entry_name.size() <= 5 &&
                std::all_of(entry_name.begin(), entry_name.end(),
                            [](char c) { return c >= '0' && c <= '9'; }))
                names.push_back(entry_name);
        }
        if (listing != nullptr) closedir(listing);
        for (const std::string& node : names) {
            std::string ignored;
            const int fd = connect_node(directory_fd, node, ignored);
            if (fd < 0) continue;  // a killed door's socket: nobody is on that node
            char type = 0;
            std::string call;
            if (watch_send(fd, watch_message::LIST, "") &&
                await_message(fd, ANSWER_MS, type, call) && type == watch_message::CALL) {
                std::vector<std::string> fields;
                // Splits at tabs, with the rest after the last tab as the final field:
                // "Ann\t42\t19:05" gives "Ann", "42" and "19:05". Each field is made printable
                // after the split, as that would turn the tabs into dots.
                std::size_t start = 0;
                for (std::size_t tab; (tab = call.find('\t', start)) != std::string::npos;
                     start = tab + 1)
                    fields.push_back(printable(call.substr(start, tab - start)));
                fields.push_back(printable(call.substr(start)));
                // Missing fields become empty and extra ones are dropped, so the three indexes
                // below are valid.
                fields.resize(3);
                const unsigned number = static_cast<unsigned>(std::stoul(node));
                if (for_scripts) {
                    lines[number] = node + "\t" + fields[0] + "\t" + fields[1] + "\t" + fields[2];
                } else {
                    std::string line = node;
                    line.resize(6, ' ');
                    line += fields[0];
                    // Pads to the next column but adds at least one blank: a 10-character caller
                    // ends at 16 and is filled to 38, a 40-character one ends at 46 and gets a
                    // single space.
                    line.resize(std::max<std::size_t>(line.size() + 1, 6 + 32), ' ');
                    line += fields[1];
                    line.resize(std::max<std::size_t>(line.size() + 1, 6 + 32 + 10), ' ');
                    lines[number] = line + fields[2];
                }
            }
            close(fd);
        }
        close(directory_fd);
    }
    std::string out;
    if (!for_scripts) {
        out = lines.empty() ? "No node serves a call in this directory.\n"
                            : "Node  Caller                          Left      Since\n";
    }
    for (const auto& [number, line] : lines)
        out += line + "\n";
    if (!for_scripts && !lines.empty()) out += "tamble --watch NODE attaches to a node.\n";
    write_standard_output(out);
    return true;
}
