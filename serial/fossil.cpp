/*
 * Wraps the FOSSIL driver's functions, one request per interrupt, and keeps no state of its own:
 * the port comes with every call. Requests that need just AL and DX share one helper, while
 * initialising and the block write load further registers themselves. The port layer initialises a
 * port before using it and deinitialises it before opening another.
 */
#include "serial/fossil.h"

#include "platform/fossil/fossil_functions.h"
#include "platform/fossil/int14.h"
#include "platform/hardware/cpu.h"

namespace {

constexpr std::uint8_t EIGHT_N_ONE = 0x03;

// Hands back the registers as the driver left them, so each caller picks the half of AX it needs.
Registers call(std::uint8_t function, std::uint16_t fossil_port, std::uint8_t al = 0) {
    Registers r;
    r.set_ah(function);
    r.set_al(al);
    r.dx = fossil_port;
    cpu_int(fossil_fn::INTERRUPT, r);
    return r;
}

}  // namespace

std::uint8_t fossil_line_parameters(std::uint16_t bits_per_second) {
    std::uint8_t code = 0;  // 19200 and every rate not listed
    switch (bits_per_second) {
        case 300:
            code = 0x02;
            break;
        case 1200:
            code = 0x04;
            break;
        case 2400:
            code = 0x05;
            break;
        case 4800:
            code = 0x06;
            break;
        case 9600:
            code = 0x07;
            break;
        default:
            break;
    }
    // For 2400, code 5 shifted to bits 7-5 is 0xA0, and with 8N1 the byte is 0xA3. An unlisted
    // rate such as 38400 gives 0x03.
    return static_cast<std::uint8_t>(code << 5 | EIGHT_N_ONE);
}

bool fossil_init(std::uint16_t fossil_port) {
    Registers r;
    r.set_ah(fossil_fn::INITIALISE);
    r.bx = 0;  // no break-flag address
    r.dx = fossil_port;
    cpu_int(fossil_fn::INTERRUPT, r);
    // The signature in AX is the proof that a driver answered; anything else counts as failure.
    return r.ax == fossil_fn::SIGNATURE;
}

void fossil_deinit(std::uint16_t fossil_port) {
    call(fossil_fn::DEINITIALISE, fossil_port);
}

void fossil_set_baud(std::uint16_t fossil_port, std::uint16_t bits_per_second) {
    call(fossil_fn::SET_SPEED, fossil_port, fossil_line_parameters(bits_per_second));
}

// Waits for room when the driver's buffer is full, so the port layer falls back on it when a block
// write takes nothing.
void fossil_send(std::uint16_t fossil_port, std::uint8_t byte) {
    call(fossil_fn::SEND, fossil_port, byte);
}

std::uint16_t fossil_send_block(std::uint16_t fossil_port, const std::uint8_t* bytes,
                                std::uint16_t count) {
    Registers r;
    r.set_ah(fossil_fn::WRITE_BLOCK);
    r.cx = count;
    r.dx = fossil_port;
    r.es_di = const_cast<std::uint8_t*>(bytes);  // the block write only reads ES:DI
    cpu_int(fossil_fn::INTERRUPT, r);
    // A driver without the function leaves AX as it was loaded (19xxh): nothing taken.
    return r.ax <= count ? r.ax : 0;
}

std::uint8_t fossil_receive(std::uint16_t fossil_port) {
    std::uint8_t byte = 0;
    // The receive function waits for a byte, so the status is asked first. With no input the
    // result is 0, which a received zero byte also gives; fossil_char_waiting tells them apart
    // beforehand.
    if (call(fossil_fn::STATUS, fossil_port).ah() & fossil_status::INPUT_WAITING)
        byte = call(fossil_fn::RECEIVE, fossil_port).al();
    return byte;
}

bool fossil_char_waiting(std::uint16_t fossil_port) {
    // The resident driver gives the same bit without the interrupt; a driver installed in its
    // place is asked through the vector as any program would.
    if (get_vector(fossil_fn::INTERRUPT) == int14) return int14_input_waiting(fossil_port);
    return (call(fossil_fn::STATUS, fossil_port).ah() & fossil_status::INPUT_WAITING) != 0;
}

bool fossil_carrier(std::uint16_t fossil_port) {
    // Carrier is reported in AL, the input bit in AH of the same status call.
    return (call(fossil_fn::STATUS, fossil_port).al() & fossil_status::CARRIER) != 0;
}

void fossil_flush_output(std::uint16_t fossil_port) {
    call(fossil_fn::FLUSH_OUTPUT, fossil_port);
}

// Discards unsent output, where the flush waits for it to go out.
void fossil_purge_output(std::uint16_t fossil_port) {
    call(fossil_fn::PURGE_OUTPUT, fossil_port);
}
