/*
 * Hashes a 64-bit word under a 128-bit key with SipHash's add, rotate and xor rounds. The key
 * seeds four state words, the word and a length block are compressed into them, and four more
 * rounds precede the final folding.
 */
#include "platform/keyed_hash.h"

#include <bit>

namespace {

struct SipState {
    std::uint64_t v0, v1, v2, v3;

    void round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }

    void compress(std::uint64_t m) {
        v3 ^= m;
        round();
        round();
        v0 ^= m;
    }
};

}  // namespace

std::uint64_t keyed_hash(const HashKey& key, std::uint64_t word) {
    SipState s{key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL,
               key.k0 ^ 0x6c7967656e657261ULL, key.k1 ^ 0x7465646279746573ULL};
    s.compress(word);
    // The last block of an eight-byte message: its length in the top byte, nothing else.
    s.compress(std::uint64_t{8} << 56);
    // Sets the closing rounds apart from the compression of one more block.
    s.v2 ^= 0xff;
    for (int i = 0; i < 4; ++i)
        s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}
