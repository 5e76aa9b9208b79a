#pragma once
// Every record of the door back to its program-start state at once, so that a run in the same
// process (the tests) starts from nothing left over.

void door_reset_all();
