#pragma once
// The processor's general registers as a software interrupt sees them: the caller loads them,
// the service reads and rewrites them.

#include <cstdint>

struct Registers {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    // ES:DI, the buffer of the block transfers, as the flat address it stands for here.
    std::uint8_t* es_di = nullptr;

    std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
    std::uint8_t al() const { return static_cast<std::uint8_t>(ax & 0xFF); }
    void set_ah(std::uint8_t v) { ax = static_cast<std::uint16_t>((v << 8) | (ax & 0x00FF)); }
    void set_al(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0xFF00) | v); }
    std::uint8_t bh() const { return static_cast<std::uint8_t>(bx >> 8); }
    std::uint8_t bl() const { return static_cast<std::uint8_t>(bx & 0xFF); }
};
