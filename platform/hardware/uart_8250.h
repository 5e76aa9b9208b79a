#pragma once
// One 8250/16450 UART as the driver sees it through its eight registers, wired to a line. The
// wire is infinitely fast: a byte written to the transmit holding register goes to the line at
// once while the line has room, and the next received byte moves into the receive buffer as soon
// as the last one has been read. So the line's own buffers, not the UART, hold what is in flight,
// and the UART never overruns.
//
// Every call runs under the hardware lock.

#include <atomic>
#include <cstdint>

#include "platform/hardware/pic_8259.h"

class Line;

class Uart8250 {
  public:
    Uart8250(int irq, Pic8259* pic) : irq_bit_(static_cast<std::uint8_t>(1u << irq)), pic_(pic) {}
    // The other UART wired to the same IRQ line: the line is high while either drives it.
    void share_irq_with(const Uart8250* other) { partner_level_ = &other->irq_level_; }
    void reset();
    void attach(Line* line);
    // Read without the lock by the I/O bus: once plugged in, a UART stays so until a reset.
    bool attached() const { return attached_.load(std::memory_order_acquire); }
    // The free room of the driver's receive ring, or none. The emulated wire is infinitely fast:
    // without it a paste would flood the ring in one interrupt and the driver would drop what
    // does not fit, where a real line brings a byte in the time the driver takes one. With it
    // the next byte stays on the line until the ring has room for it.
    void watch_receiver_room(const std::atomic<std::uint16_t>* room) { receiver_room_ = room; }

    std::uint8_t read(std::uint16_t offset);
    void write(std::uint16_t offset, std::uint8_t value);

    // The device thread: moves bytes between the line and the registers and samples the carrier.
    void service();

    std::uint16_t divisor() const { return static_cast<std::uint16_t>(dlm_ << 8 | dll_); }
    // Tests: a 16550 that an earlier program left with its FIFOs on reports these bits in IIR.
    void set_fifo_bits(std::uint8_t bits) { fifo_bits_ = bits; }

  private:
    std::uint8_t identify() const;
    // The conditions that can interrupt, each on the bit of IER that enables it, are kept as
    // they change rather than worked out again at every register access: an access that changes
    // none of them leaves the interrupt output alone.
    void set_source(std::uint8_t ier_bit, bool on) {
        sources_ = static_cast<std::uint8_t>(on ? (sources_ | ier_bit) : (sources_ & ~ier_bit));
    }
    // After any change of the sources, IER or MCR: the output follows, and the 8259 hears of an
    // edge only. Inline: the driver's every byte passes here five times. The 8259's input is high
    // exactly while either UART on it drives it, so while the partner drives it this output's
    // change is no edge there, and otherwise it is one.
    void update_irq() {
        const bool level = (sources_ & gated_ier_) != 0;
        if (level == irq_level_) return;
        irq_level_ = level;
        if (!*partner_level_) pic_->input_edge(irq_bit_, level);
    }
    // A status register read: its reported bits are cleared, and with them the condition they
    // stand for (LSR's errors, MSR's deltas); a read that finds none changes nothing.
    std::uint8_t read_clearing(std::uint8_t& status, std::uint8_t reported, std::uint8_t ier_bit) {
        const std::uint8_t value = status;
        if (value & reported) {
            status = static_cast<std::uint8_t>(status & ~reported);
            set_source(ier_bit, false);
            update_irq();
        }
        return value;
    }
    // IER as the interrupt output sees it through the OUT2 gate: all of it or nothing.
    void set_gated_ier() { gated_ier_ = gate_open_ ? ier_ : std::uint8_t{0}; }
    // `reserved`: slots of the ring that a byte already taken still needs (the one the
    // interrupt routine is reading now).
    void receive_next(std::uint16_t reserved = 0);
    void transmit_held();
    // Loopback: a transmitted byte is received inside the chip.
    void loop_back(std::uint8_t byte);
    void set_modem_inputs(std::uint8_t inputs);

    std::uint8_t modem_inputs() const;

    std::uint8_t irq_bit_;  // the 8259 input this UART drives
    Pic8259* pic_;
    static constexpr bool NO_PARTNER_LEVEL = false;
    // The interrupt output of the other UART wired to the same 8259 input (low without one).
    const bool* partner_level_ = &NO_PARTNER_LEVEL;
    bool irq_level_ = false;
    // OUT2 set and loopback off: the gate between the UART's interrupt and the bus is open.
    // Kept with MCR, so that the interrupt output's every look is one load.
    bool gate_open_ = false;
    std::uint8_t gated_ier_ = 0;
    Line* line_ = nullptr;
    std::atomic<bool> attached_{false};
    const std::atomic<std::uint16_t>* receiver_room_ = nullptr;

    std::uint8_t rbr_ = 0;  // receive buffer
    std::uint8_t thr_ = 0;  // transmit holding register
    std::uint8_t ier_ = 0;  // interrupt enable
    std::uint8_t lcr_ = 0;  // line control
    std::uint8_t mcr_ = 0;  // modem control
    std::uint8_t lsr_ = 0;  // line status
    std::uint8_t msr_ = 0;  // modem status
    std::uint8_t scr_ = 0;  // scratch
    std::uint8_t dll_ = 0;  // divisor latch, low byte
    std::uint8_t dlm_ = 0;  // divisor latch, high byte
    // Pending conditions on their IER bits: received data (LSR DR), the transmitter's interrupt
    // (pending until IIR reports it or THR is written), line status errors, modem status deltas.
    std::uint8_t sources_ = 0;
    bool divisor_changed_ = false;
    std::uint8_t fifo_bits_ = 0;
};
