#include "platform/fossil/int14.h"

#include <mutex>

#include "platform/fossil/fossil_functions.h"
#include "platform/lines/device_thread.h"
#include "platform/lines/hardware_lock.h"
#include "platform/lines/line.h"
#include "platform/lines/lines.h"

namespace {

constexpr std::uint16_t FOSSIL_REVISION_AND_TOP = 0x050A;  // revision 5, functions up to 0Ah

constexpr std::int64_t WAIT_SLICE_MS = 1000;

// FSC-0015's speed codes in AL bits 7-5.
constexpr std::uint32_t SPEEDS[8] = {19200, 38400, 300, 600, 1200, 2400, 4800, 9600};

std::uint16_t status_of(Line* line) {
    std::uint8_t ah = fossil_status::OUTPUT_ROOM | fossil_status::OUTPUT_EMPTY;
    std::uint8_t al = fossil_status::ALWAYS;
    if (line) {
        ah = 0;
        if (line->has_input()) ah |= fossil_status::INPUT_WAITING;
        const bool carrier = line->carrier_seen();
        if (line->output_room() || !carrier) ah |= fossil_status::OUTPUT_ROOM;
        if (line->output_drained()) ah |= fossil_status::OUTPUT_EMPTY;
        if (carrier) al |= fossil_status::CARRIER;
    }
    return static_cast<std::uint16_t>(ah << 8 | al);
}

// Waits, with the line unlocked, until `done` holds or the carrier has gone.
template <typename Done>
void wait_on_line(Line* line, Done done) {
    for (;;) {
        {
            std::lock_guard lock(hardware_mutex());
            if (!line->carrier() || done()) return;
        }
        device_thread_wait(WAIT_SLICE_MS);
    }
}

}  // namespace

bool int14_input_waiting(std::uint16_t fossil_port) {
    const Line* line = line_for_port(fossil_port + 1);
    return line && line->has_input();
}

void int14(Registers& r) {
    const int port = r.dx + 1;
    Line* line = line_for_port(port);
    if (line && r.ah() == fossil_fn::INITIALISE) {
        line = line_open_port(port);
        if (line && line->spec().kind != LineKind::none && line->problem().empty()) {
            r.ax = fossil_fn::SIGNATURE;
            r.bx = FOSSIL_REVISION_AND_TOP;
        }
        return;
    }
    switch (r.ah()) {
        case fossil_fn::SET_SPEED: {
            std::lock_guard lock(hardware_mutex());
            if (line) line->set_speed(SPEEDS[r.al() >> 5]);
            r.ax = status_of(line);
            break;
        }
        case fossil_fn::SEND:
            // The room is checked again under the lock that the byte goes in under: the device
            // thread may have filled it with telnet replies in between.
            for (;;) {
                if (line) wait_on_line(line, [line] { return line->output_room(); });
                std::lock_guard lock(hardware_mutex());
                if (line && line->carrier() && !line->output_room()) continue;
                if (line) line->put_output(r.al());
                r.ax = status_of(line);
                break;
            }
            break;
        case fossil_fn::WRITE_BLOCK: {
            // One lock, one carrier look and at most one wake-up of the device thread for the
            // whole block: a screen file does not pay for the service per byte.
            std::lock_guard lock(hardware_mutex());
            r.ax = line && r.es_di ? static_cast<std::uint16_t>(line->put_output_run(r.es_di, r.cx))
                                   : r.cx;
            break;
        }
        case fossil_fn::RECEIVE: {
            if (line) wait_on_line(line, [line] { return line->has_input(); });
            std::lock_guard lock(hardware_mutex());
            std::uint8_t byte = 0;
            r.ax = (line && line->take_input(byte)) ? byte : 0x8000;  // AH bit 7: nothing came
            break;
        }
        case fossil_fn::STATUS:
            // Asked before every byte of a screen file and on every pass of the key wait: read
            // without the lock, each bit as it stands.
            r.ax = status_of(line);
            break;
        case fossil_fn::DEINITIALISE:
            break;  // the line stays up: de-initialising never hangs up
        case fossil_fn::FLUSH_OUTPUT:
            if (line) wait_on_line(line, [line] { return line->output_drained(); });
            break;
        case fossil_fn::PURGE_OUTPUT: {
            std::lock_guard lock(hardware_mutex());
            if (line) line->purge_output();
            break;
        }
        case fossil_fn::PURGE_INPUT: {
            std::lock_guard lock(hardware_mutex());
            if (line) line->purge_input();
            break;
        }
        default:
            break;
    }
}
