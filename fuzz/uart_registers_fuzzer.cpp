// Any sequence of register reads and writes on one 8250 model wired to a line, interleaved with
// the device thread's service, bytes from the caller, the 8259's acknowledge and end of interrupt,
// and hang-ups. Checked: IIR only ever names an 8250 interrupt, the 8259 only hands out the
// vectors of the master's lines, the caller receives only bytes written to THR, in their order,
// and RBR only yields bytes that the caller sent or the loopback fed back.

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/caller_input.h"
#include "platform/hardware/pic_8259.h"
#include "platform/hardware/uart_8250.h"
#include "platform/hardware/uart_registers.h"
#include "platform/lines/hardware_lock.h"
#include "platform/lines/line.h"

namespace {

using namespace uart_bits;

// Whether `part` can be had from `whole` by leaving bytes out, keeping the order.
bool in_order_within(const std::string& part, const std::string& whole) {
    std::size_t at = 0;
    for (char c : part) {
        at = whole.find(c, at);
        if (at == std::string::npos) return false;
        ++at;
    }
    return true;
}

void check_iir(std::uint8_t iir) {
    const std::uint8_t id = iir & 0x0F;
    if (id != IIR_NO_INT && id != IIR_MSI && id != IIR_THRI && id != IIR_RDI && id != IIR_RLSI)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 0;
    LineSpec spec;
    spec.kind = LineKind::fd;
    spec.fd = pair[0];
    Line line(spec);
    line.activate();
    Pic8259 pic;
    Uart8250 uart(4, &pic);
    std::string to_thr, from_caller, at_caller, from_rbr;
    std::string looped;  // bytes written to THR in loopback, which come back in RBR
    bool dlab = false, loop = false;
    {
        std::lock_guard lock(hardware_mutex());
        uart.reset();
        uart.attach(&line);
    }
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t op = data[i];
        const std::uint8_t arg = i + 1 < size ? data[i + 1] : 0;
        const auto offset = static_cast<std::uint16_t>(op & 0x07);
        std::lock_guard lock(hardware_mutex());
        switch ((op >> 3) & 0x07) {
            case 0:  // OUT
                uart.write(offset, arg);
                if (offset == uart_reg::LCR) dlab = (arg & LCR_DLAB) != 0;
                if (offset == uart_reg::MCR) loop = (arg & MCR_LOOP) != 0;
                if (offset == uart_reg::THR && !dlab)
                    (loop ? looped : to_thr) += static_cast<char>(arg);
                ++i;
                break;
            case 1: {  // IN
                const std::uint8_t value = uart.read(offset);
                if (offset == uart_reg::IIR) check_iir(value);
                if (offset == uart_reg::RBR && !dlab) from_rbr += static_cast<char>(value);
                break;
            }
            case 2:
                uart.service();
                break;
            case 3:  // the caller types a byte
                if (send(pair[1], &arg, 1, MSG_DONTWAIT | MSG_NOSIGNAL) == 1)
                    from_caller += static_cast<char>(arg);
                line.on_readable();
                ++i;
                break;
            case 4:  // the processor takes the interrupt, the routine ends it
                if (pic.requesting()) {
                    const auto vector = pic.acknowledge();
                    if (!vector || *vector < 0x08 || *vector > 0x0F) std::abort();
                    pic.write(0x20, 0x20);
                }
                break;
            case 5: {  // the line writes out, and the caller reads
                line.on_writable();
                char buffer[4096];
                const ssize_t n = recv(pair[1], buffer, sizeof buffer, MSG_DONTWAIT);
                if (n > 0) at_caller.append(buffer, static_cast<std::size_t>(n));
                break;
            }
            case 6:
                pic.write(0x21, arg);
                ++i;
                break;
            default:
                if (arg == 0xFF) shutdown(pair[1], SHUT_RDWR);  // the caller hangs up
                line.on_readable();
                ++i;
                break;
        }
    }
    {
        std::lock_guard lock(hardware_mutex());
        line.on_writable();
    }
    char buffer[4096];
    for (ssize_t n; (n = recv(pair[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
        at_caller.append(buffer, static_cast<std::size_t>(n));
    if (!in_order_within(at_caller, to_thr)) std::abort();
    // RBR holds its last byte until the next arrives, so it may be read more than once; each byte
    // read is still one of the caller's keys (its bytes as the line normalises them) or one the
    // loop fed back, or the register's reset value.
    std::string keys;
    CallerInput normalise;
    normalise.decode(reinterpret_cast<const std::uint8_t*>(from_caller.data()), from_caller.size(),
                     keys);
    normalise.give_up(keys);
    for (char byte : from_rbr)
        if (byte != 0 && keys.find(byte) == std::string::npos &&
            looped.find(byte) == std::string::npos)
            std::abort();
    close(pair[0]);
    close(pair[1]);
    return 0;
}
