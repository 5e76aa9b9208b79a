/*
 * Checks keyed_hash against one known value, then that a changed key or message changes the
 * result.
 */
#include "platform/keyed_hash.h"

#include <gtest/gtest.h>

namespace {

// The published reference: key 00..0f, the eight-byte message 00..07.
TEST(KeyedHash, GivesTheReferenceValue) {
    // Each word holds eight key bytes, lowest first: 00..07, then 08..0f.
    const HashKey key{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};
    EXPECT_EQ(keyed_hash(key, 0x0706050403020100ULL), 0x93f5f5799a932462ULL);
}

TEST(KeyedHash, AnotherKeyGivesAnotherValue) {
    const HashKey key{1, 2};
    // Only the second key word differs, so a hash ignoring it fails here.
    EXPECT_NE(keyed_hash(key, 5), keyed_hash(HashKey{1, 3}, 5));
    EXPECT_NE(keyed_hash(key, 5), keyed_hash(key, 6));
}

}  // namespace
