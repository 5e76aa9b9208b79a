#pragma once
// The recording caller double behind the port layer: what the door sends is kept byte for byte,
// what the caller "types" is queued, and the carrier can be dropped.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal_profile.h"

struct FakePort {
    std::string sent;      // every byte passed to port_send
    std::string incoming;  // bytes the caller will type, taken from the front
    // How many bytes port_send_some takes at once: one by default, so that a caller who types
    // when given output appears sees the door check for keys before every byte.
    std::size_t room = 1;
    bool carrier = true;
    bool ready = false;
    int purge_count = 0;
    int flush_count = 0;
    // The TERMINAL default the door gave before opening the port.
    std::optional<TerminalProfile> terminal_default;
    std::vector<std::string> calls;  // "open 1", "baud 2400", "close", "fossil", "internal"
    // Called whenever the door looks for a caller's byte, so that a test can type in reply to
    // what was sent, at the moment the door waits.
    std::function<void()> on_poll;
};

extern FakePort fake_port;
void fake_port_reset();
