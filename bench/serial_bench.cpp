// The serial link over every kind of line, with both drivers: a board screen sent again and again
// (bytes per second, CPU per kilobyte), a session of screens and keys (round trips per second, CPU
// per round), and a door waiting for a caller who thinks (CPU per second of waiting). The caller
// is a child process, so the figures are the door's own: its program thread and its device
// thread together.
//
//   serial_bench [SCREEN.ANS]   (default: data/TBBOARD.ANS when present, else a built-in board)

#include <fcntl.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "platform/events.h"
#include "platform/hardware/machine.h"
#include "platform/lines/lines.h"
#include "serial/port.h"

#include "tests/support/line_helpers.h"

namespace {

using Clock = std::chrono::steady_clock;

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string built_in_board() {
    // A board-like ANSI screen: colour changes, cursor moves, box characters, about 6 KB.
    std::string s = "\x0c";
    for (int row = 1; row <= 24; ++row) {
        s += "\x1b[" + std::to_string(row) + ";1f\x1b[1;34m\xc9";
        for (int col = 0; col < 38; ++col)
            s += (col % 4 == 0) ? "\x1b[0;32m\xcd" : "\xcd";
        s += "\x1b[1;33m Tamble \x1b[0;37m\xbb\r\n";
        for (int col = 0; col < 30; ++col)
            s += "\xb0";
    }
    return s;
}

struct Caller {
    int read_fd = -1, write_fd = -1;
};

// The caller's side, in the child: reads `expect` bytes per round and answers each round with a
// key, for `rounds` rounds; then lingers `linger_ms` and leaves.
[[noreturn]] void caller_main(Caller c, std::size_t expect, int rounds, int linger_ms) {
    std::size_t got = 0;
    char buffer[65536];
    for (int r = 0; r < rounds; ++r) {
        const std::size_t goal = expect * static_cast<std::size_t>(r + 1);
        while (got < goal) {
            const ssize_t n = read(c.read_fd, buffer, sizeof buffer);
            if (n <= 0) _exit(1);
            got += static_cast<std::size_t>(n);
        }
        if (write(c.write_fd, "H", 1) != 1) _exit(2);
    }
    if (linger_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(linger_ms));
    _exit(0);
}

struct LineKindSetup {
    const char* name;
    // Sets up the line for port 1 and forks the caller; returns the child's pid.
    std::function<pid_t(std::size_t expect, int rounds, int linger_ms)> start;
};

std::vector<int> to_close;
int saved_stdin = -1, saved_stdout = -1;

pid_t fork_caller(Caller c, std::size_t expect, int rounds, int linger_ms, int door_a, int door_b) {
    const pid_t child = fork();
    if (child == 0) {
        if (door_a >= 0) close(door_a);
        if (door_b >= 0) close(door_b);
        caller_main(c, expect, rounds, linger_ms);
    }
    if (c.read_fd >= 0) close(c.read_fd);
    if (c.write_fd >= 0 && c.write_fd != c.read_fd) close(c.write_fd);
    return child;
}

std::vector<LineKindSetup> line_kinds() {
    return {
        {"fd (socketpair)",
         [](std::size_t expect, int rounds, int linger) {
             int pair[2];
             socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
             LineSpec spec;
             spec.kind = LineKind::fd;
             spec.fd = pair[0];
             lines_configure(1, spec);
             to_close.push_back(pair[0]);
             return fork_caller({pair[1], pair[1]}, expect, rounds, linger, pair[0], -1);
         }},
        {"fd,telnet (socketpair)",
         [](std::size_t expect, int rounds, int linger) {
             int pair[2];
             socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
             LineSpec spec;
             spec.kind = LineKind::fd;
             spec.fd = pair[0];
             spec.telnet = true;
             lines_configure(1, spec);
             to_close.push_back(pair[0]);
             // The opening offer comes first: six bytes more in the first round.
             return fork_caller({pair[1], pair[1]}, expect, rounds, linger, pair[0], -1);
         }},
        {"stdio (pipes)",
         [](std::size_t expect, int rounds, int linger) {
             int to_door[2], from_door[2];
             pipe2(to_door, O_CLOEXEC);
             pipe2(from_door, O_CLOEXEC);
             dup2(to_door[0], 0);
             dup2(from_door[1], 1);
             close(to_door[0]);
             close(from_door[1]);
             LineSpec spec;
             spec.kind = LineKind::stdio;
             lines_configure(1, spec);
             return fork_caller({from_door[0], to_door[1]}, expect, rounds, linger, -1, -1);
         }},
        {"tty (pty pair)",
         [](std::size_t expect, int rounds, int linger) {
             int master = -1, slave = -1;
             char name[64];
             openpty(&master, &slave, name, nullptr, nullptr);
             LineSpec spec;
             spec.kind = LineKind::tty;
             spec.path = name;
             lines_configure(1, spec);
             to_close.push_back(slave);
             return fork_caller({master, master}, expect, rounds, linger, slave, -1);
         }},
        {"listen (TCP loopback)",
         [](std::size_t expect, int rounds, int linger) {
             static const ReservedTcpPort reserved;
             const std::uint16_t port = reserved.number();
             LineSpec spec;
             spec.kind = LineKind::listen;
             spec.host = "127.0.0.1";
             spec.tcp_port = port;
             spec.telnet = true;
             lines_configure(1, spec);
             const pid_t child = fork();
             if (child == 0) {
                 sockaddr_in a{};
                 a.sin_family = AF_INET;
                 a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                 a.sin_port = htons(port);
                 for (;;) {
                     const int s = socket(AF_INET, SOCK_STREAM, 0);
                     if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                         caller_main({s, s}, expect, rounds, linger);
                     }
                     close(s);
                     std::this_thread::sleep_for(std::chrono::milliseconds(5));
                 }
             }
             return child;
         }},
    };
}

void finish_run(pid_t child) {
    port_close();
    int status = 0;
    waitpid(child, &status, 0);
    hardware_reset();
    for (int fd : to_close)
        close(fd);
    to_close.clear();
    dup2(saved_stdin, 0);
    dup2(saved_stdout, 1);
}

void open_port(PortDriver driver) {
    port_reset_defaults();
    if (driver == PortDriver::fossil) {
        port_use_fossil();
    } else {
        port_use_internal();
    }
    port_open(1);
    port_set_baud(38400);
}

void wait_key() {
    // As the door's key wait does it: carrier, a byte, else sleep until something happens.
    while (port_carrier() && !port_char_waiting())
        event_wait(1000);
    port_receive();
}

void send(const std::string& screen) {
    for (char c : screen)
        port_send(static_cast<std::uint8_t>(c));
}

}  // namespace

int main(int argc, char** argv) {
    std::string path = argc > 1 ? argv[1] : "data/TBBOARD.ANS";
    std::string screen;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            screen.append(buffer, n);
        std::fclose(in);
    } else {
        path = "(built-in board)";
        screen = built_in_board();
    }
    saved_stdin = dup(0);
    saved_stdout = dup(1);
    FILE* out = fdopen(dup(1), "w");
    std::fprintf(out, "Screen: %s, %zu bytes\n\n", path.c_str(), screen.size());
    std::fprintf(out,
                 "| Line | Driver | Screen: MB/s | CPU ms/KB | Session: rounds/s | CPU ms/round | "
                 "Idle: CPU ms/s |\n|---|---|---|---|---|---|---|\n");
    std::fflush(out);

    constexpr int SCREENS = 100;
    constexpr int ROUNDS = 300;
    constexpr int IDLE_MS = 3000;
    for (const LineKindSetup& kind : line_kinds()) {
        for (PortDriver driver : {PortDriver::fossil, PortDriver::internal}) {
            // 1. The screen, SCREENS times, then one key back when all has arrived.
            pid_t child = kind.start(screen.size() * SCREENS, 1, 0);
            open_port(driver);
            double cpu0 = cpu_seconds();
            auto t0 = Clock::now();
            for (int i = 0; i < SCREENS; ++i)
                send(screen);
            port_flush_output();
            wait_key();
            const double screen_s = std::chrono::duration<double>(Clock::now() - t0).count();
            const double screen_cpu = cpu_seconds() - cpu0;
            finish_run(child);

            // 2. A session: a screen's worth of a prompt and a board change, then a key.
            const std::string turn = screen.substr(0, std::min<std::size_t>(screen.size(), 1500));
            child = kind.start(turn.size(), ROUNDS, 0);
            open_port(driver);
            cpu0 = cpu_seconds();
            t0 = Clock::now();
            for (int r = 0; r < ROUNDS; ++r) {
                send(turn);
                wait_key();
            }
            const double session_s = std::chrono::duration<double>(Clock::now() - t0).count();
            const double session_cpu = cpu_seconds() - cpu0;
            finish_run(child);

            // 3. Waiting for a caller who thinks.
            child = kind.start(1, 1, IDLE_MS + 2000);
            open_port(driver);
            send("?");
            wait_key();
            cpu0 = cpu_seconds();
            t0 = Clock::now();
            while (Clock::now() - t0 < std::chrono::milliseconds(IDLE_MS)) {
                if (port_char_waiting()) port_receive();
                port_carrier();
                event_wait(1000);
            }
            const double idle_cpu = cpu_seconds() - cpu0;
            const double idle_s = std::chrono::duration<double>(Clock::now() - t0).count();
            kill(child, SIGTERM);
            finish_run(child);

            const double kb = static_cast<double>(screen.size() * SCREENS) / 1024.0;
            std::fprintf(out, "| %s | %s | %.2f | %.4f | %.0f | %.3f | %.3f |\n", kind.name,
                         driver == PortDriver::fossil ? "FOSSIL" : "INTERNAL",
                         static_cast<double>(screen.size() * SCREENS) / screen_s / 1e6,
                         screen_cpu * 1000.0 / kb, ROUNDS / session_s,
                         session_cpu * 1000.0 / ROUNDS, idle_cpu * 1000.0 / idle_s);
            std::fflush(out);
        }
    }
    return 0;
}
