#pragma once
// Secrets from the kernel's random source, for what nobody outside the process may predict.

#include <cstddef>

// Fills `buffer` with `size` bytes from getrandom (or /dev/urandom on a kernel without it).
// Without either the program cannot keep its promises of chance and ends with a reason.
void system_random_bytes(void* buffer, std::size_t size);
