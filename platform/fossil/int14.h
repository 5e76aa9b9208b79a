#pragma once
// The resident FOSSIL driver, reached through interrupt 14h: the FSC-0015 functions a door uses,
// over the lines behind the four ports (DX = 0 for the first). Its buffers are the line's own.
//
//   AH=00 set speed (AL bits 7-5)    AH=01 send AL, waiting for room   AH=02 receive, waiting
//   AH=03 status                     AH=04 initialise: AX=1954h        AH=05 de-initialise
//   AH=08 wait until output is sent  AH=09 purge output                AH=0A purge input
//   AH=19 write block: CX bytes from ES:DI without waiting, AX = how many were taken (all of them
//         when there is no carrier: they go nowhere, as with AH=01)
//
// Status (AX): AH bit 0 input waiting, bit 5 room for output, bit 6 output all sent; AL bit 7
// carrier detect, bit 3 always set. A line that takes no output for 60 seconds counts as carrier
// lost, so the waits end.

#include "platform/registers.h"

void int14(Registers& registers);

// Function 03h's AH bit 0 alone, as int14 would answer it, for a caller that has checked the
// vector still holds int14: a screen file asks it before every byte, and the rest of the status
// word and the register set cost more than the answer.
bool int14_input_waiting(std::uint16_t fossil_port);
