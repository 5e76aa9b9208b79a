#pragma once
// The master 8259 interrupt controller of the PC: eight request lines, the mask register at 0x21,
// end-of-interrupt commands at 0x20. The lines are edge-triggered as the PC programs them: a rise
// of a device's interrupt output latches a request, which the processor takes when the line is
// unmasked, no line of higher or equal priority is in service and the interrupt flag is on.

#include <bit>
#include <cstdint>
#include <optional>

#include "platform/hardware/uart_registers.h"

class Pic8259 {
  public:
    void reset();
    std::uint8_t read(std::uint16_t address);
    void write(std::uint16_t address, std::uint8_t value);

    // A device's interrupt output (IRQ `line`, 0-7) as it is now. Inline, with requesting():
    // every register access of a device asks both.
    void set_input(int line, bool level) {
        set_input_bit(static_cast<std::uint8_t>(1u << line), level);
    }
    // The same for the line on bit `b`, as a device wired to it knows it.
    void set_input_bit(std::uint8_t b, bool level) {
        const bool was = (inputs_ & b) != 0;
        if (level == was) return;  // no edge, and a low line has no latched request left
        input_edge(b, level);
    }
    // The same for a device that knows its change of the line is an edge: the input level on bit
    // `b` is not `rise` now.
    void input_edge(std::uint8_t b, bool rise) {
        if (rise) {
            irr_ |= b;
            inputs_ |= b;
        } else {
            // A request that goes away before it is taken is forgotten (a real part would
            // report a spurious IRQ 7, which no code here expects).
            irr_ = static_cast<std::uint8_t>(irr_ & ~b);
            inputs_ = static_cast<std::uint8_t>(inputs_ & ~b);
        }
    }
    // Whether a request would be taken if the processor accepted interrupts now.
    bool requesting() const { return takable_request() != 0; }
    // The processor's acknowledge: the request moves to in-service and its vector is returned.
    // Inline, in bits: every byte the internal driver sends is acknowledged.
    std::optional<std::uint8_t> acknowledge() {
        const unsigned request = takable_request();
        if (request == 0) return std::nullopt;
        irr_ = static_cast<std::uint8_t>(irr_ & ~request);
        isr_ = static_cast<std::uint8_t>(isr_ | request);
        return static_cast<std::uint8_t>(pic_reg::VECTOR_BASE + std::countr_zero(request));
    }

    std::uint8_t mask() const { return imr_; }
    std::uint8_t in_service() const { return isr_; }

  private:
    // The bit of the request that would be taken: the lowest unmasked one, unless a line of equal
    // or higher priority (a lower number) is in service. 0 for none.
    unsigned takable_request() const {
        const unsigned waiting = static_cast<unsigned>(irr_ & ~imr_) & 0xFFu;
        if (waiting == 0) return 0;
        const unsigned lowest = waiting & (0u - waiting);
        if (isr_ != 0 && (isr_ & ((lowest << 1) - 1u)) != 0) return 0;
        return lowest;
    }
    std::uint8_t irr_ = 0;  // interrupt request register: latched edges
    std::uint8_t imr_ =
        0xB8;               // interrupt mask register, as the BIOS leaves it (IRQ 3, 4, 5, 7 off)
    std::uint8_t isr_ = 0;  // in-service register
    std::uint8_t inputs_ = 0;  // the request lines' current levels
    bool read_isr_ = false;    // OCW3 chose the in-service register for reads of 0x20
};
