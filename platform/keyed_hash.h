#pragma once
// A keyed hash (SipHash-2-4): without the 128-bit key nobody can tell its output from chance,
// whatever inputs he knows or chooses.

#include <cstdint>

struct HashKey {
    std::uint64_t k0 = 0, k1 = 0;
};

// The hash of one 64-bit word under `key`.
std::uint64_t keyed_hash(const HashKey& key, std::uint64_t word);
