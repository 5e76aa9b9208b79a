#pragma once
// Small helpers for tests and benchmarks that talk to a door over real lines: a free loopback
// port to listen on, the FOSSIL service called with registers, and a bounded wait.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/fossil/int14.h"
#include "platform/hardware/cpu.h"
#include "platform/registers.h"

// A TCP port on the loopback address that nothing listens on just now.
inline std::uint16_t free_tcp_port() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    close(s);
    return ntohs(a.sin_port);
}

// One FOSSIL call: AH = function, AL = al, DX = the FOSSIL port.
inline Registers fossil(std::uint8_t function, std::uint16_t port = 0, std::uint8_t al = 0) {
    Registers r;
    r.set_ah(function);
    r.set_al(al);
    r.dx = port;
    int14(r);
    return r;
}

// Sleeps on the emulated CPU until `done` holds, for 20 seconds at most.
inline bool wait_for(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        cpu_halt(20);
    }
    return true;
}
