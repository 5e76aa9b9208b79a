// The port layer with the FOSSIL driver: which interrupt 14h functions it issues, with which
// registers, and what it makes of the answers. A recorder stands on vector 14h in place of the
// resident driver.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/hardware/cpu.h"
#include "platform/hardware/machine.h"
#include "platform/process.h"
#include "serial/fossil.h"
#include "serial/port.h"

namespace {

struct Call {
    std::uint8_t ah, al;
    std::uint16_t bx, dx;
    bool operator==(const Call&) const = default;
};
std::vector<Call> calls;
std::uint16_t status_answer = 0x0008;  // AX returned by function 03h
std::uint16_t init_answer = 0x1954;    // AX returned by function 04h
std::uint8_t received_byte = 0;        // AL of function 02h
// How many bytes function 19h takes per call; 0: a driver without the function.
std::uint16_t block_room = 0;
std::string blocks;  // what function 19h took

void recorder(Registers& r) {
    calls.push_back({r.ah(), r.al(), r.bx, r.dx});
    switch (r.ah()) {
        case 0x19:
            if (block_room > 0) {
                r.ax = std::min(r.cx, block_room);
                blocks.append(reinterpret_cast<const char*>(r.es_di), r.ax);
            }
            break;
        case 0x02:
            r.ax = received_byte;
            break;
        case 0x03:
            r.ax = status_answer;
            break;
        case 0x04:
            r.ax = init_answer;
            break;
        default:
            break;
    }
}

std::vector<std::uint8_t> functions() {
    std::vector<std::uint8_t> f;
    for (const Call& c : calls)
        f.push_back(c.ah);
    return f;
}

class PortFossil : public ::testing::Test {
  protected:
    void SetUp() override {
        process_set_test_mode(false);
        hardware_reset();
        port_reset_defaults();
        set_vector(0x14, recorder);
        calls.clear();
        status_answer = 0x0008;
        init_answer = 0x1954;
        block_room = 0;
        blocks.clear();
        port_use_fossil();
    }
    void TearDown() override { hardware_reset(); }
};

TEST_F(PortFossil, OpenAndCloseUseFunctions4And5WithTheFossilPortNumber) {
    EXPECT_TRUE(port_open(2));
    EXPECT_TRUE(port_ready());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (Call{0x04, 0x00, 0x0000, 1}));
    port_close();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].ah, 0x05);
    EXPECT_EQ(calls[1].dx, 1);

    // The sysop's shell opens it again: the driver lets go of the port first.
    calls.clear();
    EXPECT_TRUE(port_open(2));
    EXPECT_EQ(functions(), (std::vector<std::uint8_t>{0x05, 0x04}));
    EXPECT_EQ(calls[0].dx, 1);
    EXPECT_EQ(calls[1].dx, 1);
}

TEST_F(PortFossil, InitWithoutTheSignatureLeavesThePortNotReady) {
    init_answer = 0x0400;
    EXPECT_FALSE(port_open(1));
    EXPECT_FALSE(port_ready());
    calls.clear();
    port_send('x');  // the layer keeps calling the interrupt
    port_flush_output();
    EXPECT_EQ(functions(), (std::vector<std::uint8_t>{0x19, 0x01, 0x08}));
}

TEST_F(PortFossil, SpeedCodes) {
    // Rates past 16 bits never get the code of the table rate their low bits spell.
    const struct {
        std::uint32_t speed;
        std::uint8_t al;
    } cases[] = {{300, 0x43},        {1200, 0x83},  {2400, 0xA3},   {4800, 0xC3},
                 {9600, 0xE3},       {19200, 0x03}, {38400, 0x03},  {57600, 0x03},
                 {0, 0x03},          {600, 0x03},   {115200, 0x03}, {65536 + 2400, 0x03},
                 {65536 + 300, 0x03}};
    port_open(1);
    for (const auto& c : cases) {
        calls.clear();
        port_set_baud(c.speed);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].ah, 0x00) << c.speed;
        EXPECT_EQ(calls[0].al, c.al) << c.speed;
        EXPECT_EQ(calls[0].dx, 0) << c.speed;
    }
}

TEST_F(PortFossil, ReceiveMakesOneStatusCallWhenNothingWaits) {
    port_open(1);
    calls.clear();
    status_answer = 0xFE88;  // everything but AH bit 0
    EXPECT_EQ(port_receive(), 0);
    EXPECT_EQ(functions(), (std::vector<std::uint8_t>{0x03}));

    calls.clear();
    status_answer = 0x0108;
    received_byte = 'H';
    EXPECT_TRUE(port_char_waiting());
    EXPECT_EQ(port_receive(), 'H');
    EXPECT_EQ(functions(), (std::vector<std::uint8_t>{0x03, 0x03, 0x02}));
}

TEST_F(PortFossil, CarrierIsAlBit7Alone) {
    port_open(1);
    const struct {
        std::uint16_t ax;
        bool carrier;
    } cases[] = {{0x0080, true}, {0xFF7F, false}, {0x0000, false}, {0x6188, true}, {0xFFFF, true}};
    for (const auto& c : cases) {
        status_answer = c.ax;
        EXPECT_EQ(port_carrier(), c.carrier) << std::hex << c.ax;
    }
}

TEST_F(PortFossil, SendFlushAndPurgeMapToTheirFunctions) {
    port_open(3);
    calls.clear();
    port_send(0xFF);
    port_flush_output();
    port_purge_output();
    // A driver without the block function (19h) takes the byte with 01h, waiting for room.
    ASSERT_EQ(functions(), (std::vector<std::uint8_t>{0x19, 0x01, 0x08, 0x09}));
    EXPECT_EQ(calls[1].al, 0xFF);
    for (const Call& c : calls)
        EXPECT_EQ(c.dx, 2);
}

TEST_F(PortFossil, BytesReachTheDriverAsBlocksWhenTheProgramAsksThePortOrWaits) {
    block_room = 3;
    port_open(1);
    calls.clear();
    for (char c : std::string("Hello"))
        port_send(static_cast<std::uint8_t>(c));
    port_char_waiting();  // a key check in the middle of a run hands nothing over
    EXPECT_EQ(functions(), (std::vector<std::uint8_t>{0x03}));
    port_send('!');
    calls.clear();
    port_carrier();
    // A full driver takes the rest in the next call.
    EXPECT_EQ(functions(), (std::vector<std::uint8_t>{0x19, 0x19, 0x03}));
    EXPECT_EQ(blocks, "Hello!");

    blocks.clear();
    port_send('a');
    event_run_wait_hooks();  // the program is about to sleep
    EXPECT_EQ(blocks, "a");

    calls.clear();
    port_send('b');
    port_purge_output();  // what was not handed over yet is thrown away with the rest
    EXPECT_EQ(functions(), (std::vector<std::uint8_t>{0x09}));
}

}  // namespace
