#pragma once
// The 8250/16450 register set and the 8259's ports: offsets from a UART's base address and the
// bits the driver and the model agree on.

#include <cstdint>

namespace uart_reg {
constexpr std::uint16_t RBR = 0;  // receive buffer (read), DLAB clear
constexpr std::uint16_t THR = 0;  // transmit holding register (write), DLAB clear
constexpr std::uint16_t DLL = 0;  // divisor latch low byte, DLAB set
constexpr std::uint16_t IER = 1;  // interrupt enable, DLAB clear
constexpr std::uint16_t DLM = 1;  // divisor latch high byte, DLAB set
constexpr std::uint16_t IIR = 2;  // interrupt identification (read)
constexpr std::uint16_t FCR = 2;  // FIFO control (write; a 16450 has none)
constexpr std::uint16_t LCR = 3;  // line control
constexpr std::uint16_t MCR = 4;  // modem control
constexpr std::uint16_t LSR = 5;  // line status
constexpr std::uint16_t MSR = 6;  // modem status
constexpr std::uint16_t SCR = 7;  // scratch
constexpr std::uint16_t COUNT = 8;
}  // namespace uart_reg

namespace uart_bits {
constexpr std::uint8_t IER_RDI = 0x01;   // received data available
constexpr std::uint8_t IER_THRI = 0x02;  // transmit holding register empty
constexpr std::uint8_t IER_RLSI = 0x04;  // receiver line status
constexpr std::uint8_t IER_MSI = 0x08;   // modem status
constexpr std::uint8_t IER_MASK = 0x0F;

constexpr std::uint8_t IIR_NO_INT = 0x01;  // bit 0 set: nothing pending
constexpr std::uint8_t IIR_ID = 0x06;      // the identification bits of an 8250
constexpr std::uint8_t IIR_MSI = 0x00;
constexpr std::uint8_t IIR_THRI = 0x02;
constexpr std::uint8_t IIR_RDI = 0x04;
constexpr std::uint8_t IIR_RLSI = 0x06;

constexpr std::uint8_t LCR_WLEN_MASK = 0x03;  // data bits minus 5
constexpr std::uint8_t LCR_STOP2 = 0x04;
constexpr std::uint8_t LCR_PARITY_ODD = 0x08;
constexpr std::uint8_t LCR_PARITY_EVEN = 0x18;
constexpr std::uint8_t LCR_PARITY_MARK = 0x28;
constexpr std::uint8_t LCR_PARITY_SPACE = 0x38;
constexpr std::uint8_t LCR_BREAK = 0x40;
constexpr std::uint8_t LCR_DLAB = 0x80;

constexpr std::uint8_t MCR_DTR = 0x01;
constexpr std::uint8_t MCR_RTS = 0x02;
constexpr std::uint8_t MCR_OUT1 = 0x04;
constexpr std::uint8_t MCR_OUT2 = 0x08;  // gates the UART's interrupt onto the bus
constexpr std::uint8_t MCR_LOOP = 0x10;
constexpr std::uint8_t MCR_MASK = 0x1F;

constexpr std::uint8_t LSR_DR = 0x01;    // data ready
constexpr std::uint8_t LSR_OE = 0x02;    // overrun error
constexpr std::uint8_t LSR_PE = 0x04;    // parity error
constexpr std::uint8_t LSR_FE = 0x08;    // framing error
constexpr std::uint8_t LSR_BI = 0x10;    // break interrupt
constexpr std::uint8_t LSR_THRE = 0x20;  // transmit holding register empty
constexpr std::uint8_t LSR_TEMT = 0x40;  // transmitter empty
constexpr std::uint8_t LSR_ERRORS = LSR_OE | LSR_PE | LSR_FE | LSR_BI;

constexpr std::uint8_t MSR_DCTS = 0x01;
constexpr std::uint8_t MSR_DDSR = 0x02;
constexpr std::uint8_t MSR_TERI = 0x04;
constexpr std::uint8_t MSR_DDCD = 0x08;
constexpr std::uint8_t MSR_DELTAS = 0x0F;
constexpr std::uint8_t MSR_CTS = 0x10;
constexpr std::uint8_t MSR_DSR = 0x20;
constexpr std::uint8_t MSR_RI = 0x40;
constexpr std::uint8_t MSR_DCD = 0x80;
}  // namespace uart_bits

namespace pic_reg {
constexpr std::uint16_t COMMAND = 0x20;  // OCW2 writes: end of interrupt
constexpr std::uint16_t MASK = 0x21;     // interrupt mask register (OCW1)
constexpr std::uint8_t EOI = 0x20;       // non-specific end of interrupt
constexpr std::uint8_t VECTOR_BASE = 8;  // IRQ n raises vector 8 + n
}  // namespace pic_reg
