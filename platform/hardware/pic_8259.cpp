#include "platform/hardware/pic_8259.h"

#include "platform/hardware/uart_registers.h"

namespace {
constexpr std::uint8_t ICW1 = 0x10;           // a write to 0x20 with bit 4 starts initialisation
constexpr std::uint8_t OCW3 = 0x08;           // bit 3 set (bit 4 clear): read-register select
constexpr std::uint8_t OCW3_READ = 0x02;      // ... with bit 1 choosing by bit 0
constexpr std::uint8_t OCW2_EOI = 0x20;       // end of interrupt
constexpr std::uint8_t OCW2_SPECIFIC = 0x40;  // ... for the line in bits 0-2

std::uint8_t bit(int line) {
    return static_cast<std::uint8_t>(1u << line);
}
}  // namespace

void Pic8259::reset() {
    *this = Pic8259{};
}

std::uint8_t Pic8259::read(std::uint16_t address) {
    if (address == pic_reg::MASK) return imr_;
    return read_isr_ ? isr_ : irr_;
}

void Pic8259::write(std::uint16_t address, std::uint8_t value) {
    if (address == pic_reg::MASK) {
        imr_ = value;
        return;
    }
    if (value & ICW1) {
        // Re-initialisation: the rest of the sequence goes to 0x21 and is taken as a mask.
        isr_ = irr_ = 0;
        imr_ = 0;
        return;
    }
    if (value & OCW3) {
        if (value & OCW3_READ) read_isr_ = (value & 0x01) != 0;
        return;
    }
    if (value & OCW2_EOI) {
        if (value & OCW2_SPECIFIC) {
            isr_ = static_cast<std::uint8_t>(isr_ & ~bit(value & 0x07));
            return;
        }
        // Non-specific: the highest priority in service, which is the lowest line number, is
        // the lowest bit set.
        isr_ = static_cast<std::uint8_t>(isr_ & (isr_ - 1u));
    }
}
