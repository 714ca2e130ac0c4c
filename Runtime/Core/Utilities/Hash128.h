#pragma once
// [SECTION] 128-bit content identity.
// Hash128 identifies content (bundle manifests, navigation tiles, lighting data, settings
// that must notice a change). Every one is built the same way: start from zero and feed
// each value's bytes, in a fixed order, to Hash128Spooky with the hash's two words as the
// seeds:
//   Hash128 h;  Hash128Spooky(&value, sizeof(value), &h.u64[0], &h.u64[1]);  ...
// so the result depends on the order of the values and on their exact byte images.

#include <stddef.h>
#include <stdint.h>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "Hash128's serialized bytes are the words' memory image");

struct Hash128
{
    uint64_t u64[2] = {0, 0};  // hash word 1, hash word 2

    constexpr Hash128() = default;
    constexpr Hash128(uint64_t word1, uint64_t word2) : u64{word1, word2} {}

    bool operator==(const Hash128& h) const { return u64[0] == h.u64[0] && u64[1] == h.u64[1]; }
    bool operator!=(const Hash128& h) const { return !(*this == h); }

    // Sixteen UInt8 fields in memory order: word 1 from its least significant byte, then word 2.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {
            "bytes[0]", "bytes[1]", "bytes[2]", "bytes[3]", "bytes[4]", "bytes[5]", "bytes[6]", "bytes[7]",
            "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]",
        };
        uint8_t* bytes = reinterpret_cast<uint8_t*>(u64);
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(bytes[i], kNames[i]);
    }
    static const char* GetTypeString() { return "Hash128"; }
};

static_assert(sizeof(Hash128) == 16);

// SpookyHash V2, 128-bit form: hashes length bytes at message (any alignment) with the two
// words as seeds and writes the result words back. Under 192 bytes the short form runs,
// from 192 on the block form. Pure; any thread.
void Hash128Spooky(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);
