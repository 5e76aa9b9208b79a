#include "serial/port.h"

// Until the serial link is built there is no remote caller: every operation is inert and the
// door runs in local mode only.

namespace {
PortDriver driver = PortDriver::internal;
bool ready = false;
}  // namespace

void port_use_fossil() { driver = PortDriver::fossil; }
void port_use_internal() { driver = PortDriver::internal; }
bool port_open(std::uint16_t) { return ready = false; }
void port_set_baud(std::uint16_t) {}
void port_send(std::uint8_t) {}
std::uint8_t port_receive() { return 0; }
bool port_char_waiting() { return false; }
bool port_carrier() { return false; }
void port_flush_output() {}
void port_purge_output() {}
void port_close() {}
bool port_ready() { return ready; }
void port_reset_defaults() {
    driver = PortDriver::internal;
    ready = false;
}
