#include "platform/console/console_watch.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/ascii.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/console/watch_screen.h"
#include "platform/console/watch_socket.h"
#include "platform/events.h"
#include "platform/process.h"

namespace {

// Connections that have not said yet what they want; more are turned away.
constexpr std::size_t MAX_PENDING = 8;
constexpr auto SCREEN_INTERVAL = std::chrono::milliseconds(30);

int listen_fd = -1;
int directory_fd = -1;
int door_directory_fd = -1;
// The socket's name in the directory, kept in a fixed buffer for the crash restorer.
char socket_name[16] = {};
WatchedCallProc describe_call = nullptr;
std::vector<int> pending;
// Pending connections of users who may not watch: told so once they have spoken (a socket
// closed with their message unread would reach them as a reset, not as the reason).
std::vector<int> refused;
int holder = -1;
std::string holder_text;
bool shell_ended = false;
std::uint64_t sent_generation = ~std::uint64_t{0};
std::chrono::steady_clock::time_point last_sent;

void forget(int fd) {
    event_forget_fd(fd);
    close(fd);
}

void send_screen() {
    if (watch_send(holder, watch_message::SCREEN, watch_screen_payload())) {
        sent_generation = screen.generation;
        last_sent = std::chrono::steady_clock::now();
    }
    // A screen the watcher's socket cannot take now goes with the next change or wait.
}

void drop_holder() {
    forget(holder);
    holder = -1;
    holder_text.clear();
    // A sysop's box waiting for the sysop's key gets it: nobody else is left to press one.
    if (keyboard_awaited()) keyboard_push(ascii::CR);
    event_notify();
}

void take_key(std::string_view payload) {
    if (payload.size() != 2) return;
    const auto code = static_cast<std::uint8_t>(payload[0]);
    if (code != 0) {
        keyboard_push(code);
    } else {
        keyboard_push_extended(static_cast<std::uint8_t>(payload[1]));
    }
}

void serve_holder() {
    for (;;) {
        char type = 0;
        std::string payload;
        bool would_wait = false;
        if (!watch_receive(holder, type, payload, &would_wait)) {
            if (!would_wait) drop_holder();
            break;
        }
        if (type == watch_message::KEY) take_key(payload);
        if (type == watch_message::SHELL_ENDED) shell_ended = true;
    }
    // The wait that found the keys looks again instead of sleeping.
    event_notify();
}

std::string call_text() {
    const WatchedCall call = describe_call ? describe_call() : WatchedCall{};
    return call.caller + "\t" + std::to_string(call.minutes_left) + "\t" + call.since;
}

// A new connection's first message decides what it is.
bool serve_pending(int fd) {
    char type = 0;
    std::string payload;
    bool would_wait = false;
    if (!watch_receive(fd, type, payload, &would_wait)) {
        if (would_wait) return true;
        std::erase(refused, fd);
        forget(fd);
        return false;
    }
    if (std::find(refused.begin(), refused.end(), fd) != refused.end()) {
        std::erase(refused, fd);
        watch_send(fd, watch_message::REFUSED,
                   "only " + watch_user_name(geteuid()) + " and root may watch this node");
    } else if (type == watch_message::LIST) {
        watch_send(fd, watch_message::CALL, call_text());
    } else if (type == watch_message::ATTACH) {
        if (holder >= 0) {
            watch_send(fd, watch_message::BUSY, holder_text);
        } else {
            unsigned uid = 0;
            int pid = 0;
            watch_peer_allowed(fd, uid, pid);
            holder = fd;
            holder_text = watch_user_name(uid) + " (process " + std::to_string(pid) + ")";
            event_watch_fd(holder);
            send_screen();
            return false;  // kept, as the holder
        }
    }
    forget(fd);
    return false;
}

void accept_new() {
    for (;;) {
        const int fd = accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        unsigned uid = 0;
        int pid = 0;
        if (!watch_peer_allowed(fd, uid, pid)) refused.push_back(fd);
        if (pending.size() >= MAX_PENDING) {
            std::erase(refused, pending.front());
            forget(pending.front());
            pending.erase(pending.begin());
        }
        pending.push_back(fd);
        event_watch_fd(fd);
        // Its first message may be there already.
        if (!serve_pending(fd)) std::erase(pending, fd);
    }
}

void serve_at_wait() {
    console_watch_serve(true);
}

// Async-signal-safe: the crash restorer's part of closing.
void remove_socket() {
    if (directory_fd >= 0 && socket_name[0] != 0) unlinkat(directory_fd, socket_name, 0);
    socket_name[0] = 0;
    // The last node to go takes the directory with it; one still in use stays.
    if (door_directory_fd >= 0) unlinkat(door_directory_fd, WATCH_DIRECTORY, AT_REMOVEDIR);
}

bool bind_socket(int fd, std::string& why) {
    sockaddr_un address{};
    unsigned length = 0;
    if (!watch_socket_address(directory_fd, socket_name, &address, length)) {
        why = "the socket cannot be named";
        return false;
    }
    const auto* at = reinterpret_cast<const sockaddr*>(&address);
    if (bind(fd, at, length) == 0) return true;
    if (errno != EADDRINUSE) {
        why = std::string("cannot make the socket: ") + std::strerror(errno);
        return false;
    }
    // A socket nobody answers on is a killed door's: replaced. One that answers is a live door's.
    const int probe = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    const bool live = probe >= 0 && connect(probe, at, length) == 0;
    if (probe >= 0) close(probe);
    if (live) {
        why = "another door serves this node number here";
        return false;
    }
    unlinkat(directory_fd, socket_name, 0);
    if (bind(fd, at, length) == 0) return true;
    why = std::string("cannot make the socket: ") + std::strerror(errno);
    return false;
}

}  // namespace

bool console_watch_offer(unsigned node, WatchedCallProc describe, std::string& why) {
    if (listen_fd >= 0) return true;
    describe_call = describe;
    std::snprintf(socket_name, sizeof socket_name, "%u", node);
    door_directory_fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Another node's door may take the directory away as this one makes its socket: once more.
    for (int attempt = 0; attempt < 2 && listen_fd < 0; ++attempt) {
        directory_fd = watch_open_directory(true, why);
        if (directory_fd < 0) break;
        listen_fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (listen_fd >= 0 && bind_socket(listen_fd, why) && listen(listen_fd, 4) == 0) break;
        if (listen_fd >= 0) close(listen_fd);
        listen_fd = -1;
        close(directory_fd);
        directory_fd = -1;
        if (why.find("another door") != std::string::npos) break;
    }
    if (listen_fd < 0) {
        if (door_directory_fd >= 0) close(door_directory_fd);
        door_directory_fd = -1;
        socket_name[0] = 0;
        return false;
    }
    event_watch_fd(listen_fd);
    event_add_wait_hook(serve_at_wait);
    process_add_closer(console_watch_close);
    process_add_restorer(remove_socket);
    return true;
}

bool console_watch_offered() {
    return listen_fd >= 0;
}

bool console_watched() {
    return holder >= 0;
}

void console_watch_serve(bool at_wait) {
    if (listen_fd < 0) return;
    if (event_take_ready(listen_fd)) accept_new();
    for (std::size_t i = 0; i < pending.size();) {
        const int fd = pending[i];
        if (event_take_ready(fd) && !serve_pending(fd)) {
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    if (holder >= 0 && event_take_ready(holder)) serve_holder();
    if (holder < 0 || screen.generation == sent_generation) return;
    if (at_wait || std::chrono::steady_clock::now() - last_sent >= SCREEN_INTERVAL) send_screen();
}

bool console_watch_shell() {
    if (holder < 0) return false;
    shell_ended = false;
    send_screen();
    if (!watch_send(holder, watch_message::SHELL, "")) return false;
    while (holder >= 0 && !shell_ended)
        event_wait(-1);
    return true;
}

void console_watch_close() {
    if (listen_fd < 0) return;
    if (holder >= 0) {
        send_screen();
        watch_send(holder, watch_message::ENDED, "");
        forget(holder);
        holder = -1;
    }
    for (int fd : pending)
        forget(fd);
    pending.clear();
    refused.clear();
    forget(listen_fd);
    listen_fd = -1;
    remove_socket();
    close(directory_fd);
    directory_fd = -1;
    if (door_directory_fd >= 0) close(door_directory_fd);
    door_directory_fd = -1;
    sent_generation = ~std::uint64_t{0};
}
