#include "platform/hardware/uart_8250.h"

#include <array>

#include "platform/hardware/pic_8259.h"
#include "platform/hardware/uart_registers.h"
#include "platform/lines/line.h"

using namespace uart_bits;

namespace {
constexpr std::uint32_t CLOCK_DIVIDEND = 115200;  // 1.8432 MHz crystal / 16

// IIR for each set of enabled pending conditions (on their IER bits), by the 8250's fixed
// priorities: line status, received data, transmitter, modem status.
constexpr std::array<std::uint8_t, 16> build_identities() {
    std::array<std::uint8_t, 16> ids{};
    for (unsigned pending = 0; pending < ids.size(); ++pending) {
        if (pending & IER_RLSI) {
            ids[pending] = IIR_RLSI;
        } else if (pending & IER_RDI) {
            ids[pending] = IIR_RDI;
        } else if (pending & IER_THRI) {
            ids[pending] = IIR_THRI;
        } else if (pending & IER_MSI) {
            ids[pending] = IIR_MSI;
        } else {
            ids[pending] = IIR_NO_INT;
        }
    }
    return ids;
}
constexpr std::array<std::uint8_t, 16> IDENTITIES = build_identities();
}  // namespace

void Uart8250::reset() {
    line_ = nullptr;
    attached_ = false;
    receiver_room_ = nullptr;
    irq_level_ = false;
    gate_open_ = false;
    gated_ier_ = 0;
    rbr_ = thr_ = ier_ = lcr_ = mcr_ = msr_ = scr_ = dll_ = dlm_ = 0;
    lsr_ = LSR_THRE | LSR_TEMT;
    sources_ = 0;
    divisor_changed_ = false;
    fifo_bits_ = 0;
}

void Uart8250::attach(Line* line) {
    line_ = line;
    attached_.store(true, std::memory_order_release);
    // The cable was there before the program looked: the inputs show, without change bits.
    msr_ = modem_inputs();
    set_source(IER_MSI, false);
    update_irq();
}

std::uint8_t Uart8250::modem_inputs() const {
    if (mcr_ & MCR_LOOP) {
        // Loopback: the modem outputs feed the inputs inside the chip.
        std::uint8_t in = 0;
        if (mcr_ & MCR_RTS) in |= MSR_CTS;
        if (mcr_ & MCR_DTR) in |= MSR_DSR;
        if (mcr_ & MCR_OUT1) in |= MSR_RI;
        if (mcr_ & MCR_OUT2) in |= MSR_DCD;
        return in;
    }
    // The modem on the line: ready and in carrier exactly while the stream is open.
    if (line_ && line_->carrier()) return MSR_DCD | MSR_DSR | MSR_CTS;
    return 0;
}

void Uart8250::set_modem_inputs(std::uint8_t inputs) {
    const std::uint8_t old = msr_ & 0xF0;
    if (old == inputs) return;  // the usual case: no new delta, so the sources stand
    const std::uint8_t changed = old ^ inputs;
    std::uint8_t deltas = msr_ & MSR_DELTAS;
    if (changed & MSR_CTS) deltas |= MSR_DCTS;
    if (changed & MSR_DSR) deltas |= MSR_DDSR;
    if ((old & MSR_RI) && !(inputs & MSR_RI)) deltas |= MSR_TERI;  // trailing edge only
    if (changed & MSR_DCD) deltas |= MSR_DDCD;
    msr_ = static_cast<std::uint8_t>(inputs | deltas);
    set_source(IER_MSI, deltas != 0);
}

std::uint8_t Uart8250::identify() const {
    return IDENTITIES[sources_ & ier_];
}

void Uart8250::receive_next(std::uint16_t reserved) {
    if (mcr_ & MCR_LOOP || (lsr_ & LSR_DR) || !line_) return;
    if (receiver_room_ && receiver_room_->load(std::memory_order_relaxed) <= reserved) return;
    std::uint8_t byte = 0;
    if (line_->take_input(byte)) {
        rbr_ = byte;
        lsr_ |= LSR_DR;
        set_source(IER_RDI, true);
    }
}

void Uart8250::loop_back(std::uint8_t byte) {
    if (lsr_ & LSR_DR) {
        lsr_ |= LSR_OE;  // the unread byte is overwritten
        set_source(IER_RLSI, true);
    }
    rbr_ = byte;
    lsr_ |= LSR_DR;
    set_source(IER_RDI, true);
}

void Uart8250::transmit_held() {
    if (lsr_ & LSR_THRE) return;
    if (mcr_ & MCR_LOOP) {
        loop_back(thr_);
    } else if (Line* line = line_) {
        // Room is asked first: it is there nearly always, and the byte's own way out looks at
        // the carrier anyway. Without a carrier the byte goes nowhere.
        if (!line->make_output_room() && line->carrier()) return;
        line->put_output(thr_);
    }
    lsr_ |= LSR_THRE | LSR_TEMT;
    set_source(IER_THRI, true);
}

std::uint8_t Uart8250::read(std::uint16_t offset) {
    // Only the accesses that can change a condition look at the interrupt output again.
    switch (offset) {
        case uart_reg::RBR: {
            if (lcr_ & LCR_DLAB) return dll_;
            const std::uint8_t value = rbr_;
            lsr_ = static_cast<std::uint8_t>(lsr_ & ~LSR_DR);
            set_source(IER_RDI, false);
            receive_next(1);  // the byte read now goes into the ring first
            update_irq();
            return value;
        }
        case uart_reg::IER:
            return (lcr_ & LCR_DLAB) ? dlm_ : ier_;
        case uart_reg::IIR: {
            const std::uint8_t id = identify();
            // Reporting the transmitter's interrupt is what clears it.
            if (id == IIR_THRI) {
                set_source(IER_THRI, false);
                update_irq();
            }
            return static_cast<std::uint8_t>(id | fifo_bits_);
        }
        case uart_reg::LCR:
            return lcr_;
        case uart_reg::MCR:
            return mcr_;
        case uart_reg::LSR:
            return read_clearing(lsr_, LSR_ERRORS, IER_RLSI);
        case uart_reg::MSR:
            set_modem_inputs(modem_inputs());
            // The modem status condition stands exactly while a delta bit does: with none, the
            // read changes no condition (the transmit interrupt's every byte reads MSR).
            return read_clearing(msr_, MSR_DELTAS, IER_MSI);
        case uart_reg::SCR:
            return scr_;
        default:
            return 0xFF;
    }
}

void Uart8250::write(std::uint16_t offset, std::uint8_t value) {
    switch (offset) {
        case uart_reg::THR:
            if (lcr_ & LCR_DLAB) {
                dll_ = value;
                divisor_changed_ = true;
                return;
            }
            thr_ = value;
            lsr_ = static_cast<std::uint8_t>(lsr_ & ~(LSR_THRE | LSR_TEMT));
            set_source(IER_THRI, false);
            transmit_held();
            break;
        case uart_reg::IER:
            if (lcr_ & LCR_DLAB) {
                dlm_ = value;
                divisor_changed_ = true;
                return;
            }
            ier_ = value & IER_MASK;
            set_gated_ier();
            // As on the real part, enabling the transmitter's interrupt while the holding
            // register is empty raises it at once; this is what starts a transmission.
            if (ier_ & IER_THRI) {
                if (lsr_ & LSR_THRE) set_source(IER_THRI, true);
            } else {
                set_source(IER_THRI, false);
            }
            break;
        case uart_reg::FCR:
            return;  // a 16450 has no FIFO
        case uart_reg::LCR: {
            const bool latch_closed = (lcr_ & LCR_DLAB) && !(value & LCR_DLAB);
            lcr_ = value;
            if (latch_closed && divisor_changed_ && divisor() != 0 && line_) {
                line_->set_speed(CLOCK_DIVIDEND / divisor());
            }
            if (latch_closed) divisor_changed_ = false;
            return;
        }
        case uart_reg::MCR:
            mcr_ = value & MCR_MASK;
            // OUT2 drives the gate between the UART's interrupt and the bus; loopback cuts it off.
            gate_open_ = (mcr_ & (MCR_OUT2 | MCR_LOOP)) == MCR_OUT2;
            set_gated_ier();
            set_modem_inputs(modem_inputs());
            break;
        case uart_reg::SCR:
            scr_ = value;
            return;
        default:
            return;  // LSR and MSR are read-only here
    }
    update_irq();
}

void Uart8250::service() {
    transmit_held();
    receive_next();
    set_modem_inputs(modem_inputs());
    update_irq();
}
