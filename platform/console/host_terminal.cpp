#include "platform/console/host_terminal.h"

// Headless until the terminal renderer lands.
bool host_open(const std::string&) {
    return false;
}
void host_close() {}
bool host_is_open() {
    return false;
}
void host_paint() {}
void host_poll_keys() {}
int host_input_fd() {
    return -1;
}
void host_suspend() {}
void host_resume() {}
void host_bell() {}
void host_emergency_restore() {}
