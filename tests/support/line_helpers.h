#pragma once
// Small helpers for tests and benchmarks that talk to a door over real lines: a loopback port
// held for the door to listen on, the FOSSIL service called with registers, and a bounded wait.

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

// A TCP port on the loopback address, held for as long as this lives: bound but not listening,
// so no other test's bind or outgoing connection can take it meanwhile and a connection to it
// is refused, while a listener with SO_REUSEADDR on the loopback address (the door's listen
// line) can still take it over.
class ReservedTcpPort {
  public:
    ReservedTcpPort() {
        socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t length = sizeof a;
        getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &length);
        number_ = ntohs(a.sin_port);
    }
    ~ReservedTcpPort() { close(socket_); }
    ReservedTcpPort(const ReservedTcpPort&) = delete;
    ReservedTcpPort& operator=(const ReservedTcpPort&) = delete;

    std::uint16_t number() const { return number_; }

  private:
    int socket_ = -1;
    std::uint16_t number_ = 0;
};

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
