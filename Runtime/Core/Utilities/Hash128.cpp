/*
 * Hashes a byte range into two 64-bit words that arrive holding the seeds and leave holding the
 * result. Hash128Spooky picks the path by length: SpookyShort keeps four state words and takes 32
 * bytes a round, while the block path keeps twelve and takes 96 bytes a round through Mix, then
 * finishes in End. Both put a length or tail count into the state before the final mixing. The
 * rotations, the step order and the 192-byte limit all shape the result, so changing one gives
 * different hashes for the same content.
 */
#include "Runtime/Core/Utilities/Hash128.h"

#include <string.h>

// SpookyHash V2. Words are read little-endian through memcpy, which compiles to plain
// unaligned loads here, so no aligned copy of the message is needed.
namespace
{
    constexpr uint64_t kSpookyConst = 0xdeadbeefdeadbeefull;
    constexpr size_t kStateWords = 12;
    constexpr size_t kBlockBytes = kStateWords * 8;  // 96
    constexpr size_t kShortLimit = 2 * kBlockBytes;  // 192: shorter messages take the short form

    // k must be 1..63, since 0 would shift by 64, which is undefined. The constants passed here
    // run from 5 to 63.
    inline uint64_t Rot64(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    inline uint64_t Load64(const uint8_t* p)
    {
        uint64_t v;
        memcpy(&v, p, 8);
        return v;
    }
    inline uint32_t Load32(const uint8_t* p)
    {
        uint32_t v;
        memcpy(&v, p, 4);
        return v;
    }

    // ---- short form (messages under 192 bytes) ----

    inline void ShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
    {
        // Three rounds over the four words. A step rotates a word, adds the next one and xors the
        // sum into the word after that. Later steps read what earlier ones wrote, so they cannot
        // be reordered. Each step can be undone, so no input is lost.
        h2 = Rot64(h2, 50); h2 += h3; h0 ^= h2;
        h3 = Rot64(h3, 52); h3 += h0; h1 ^= h3;
        h0 = Rot64(h0, 30); h0 += h1; h2 ^= h0;
        h1 = Rot64(h1, 41); h1 += h2; h3 ^= h1;
        h2 = Rot64(h2, 54); h2 += h3; h0 ^= h2;
        h3 = Rot64(h3, 48); h3 += h0; h1 ^= h3;
        h0 = Rot64(h0, 38); h0 += h1; h2 ^= h0;
        h1 = Rot64(h1, 37); h1 += h2; h3 ^= h1;
        h2 = Rot64(h2, 62); h2 += h3; h0 ^= h2;
        h3 = Rot64(h3, 34); h3 += h0; h1 ^= h3;
        h0 = Rot64(h0, 5);  h0 += h1; h2 ^= h0;
        h1 = Rot64(h1, 36); h1 += h2; h3 ^= h1;
    }

    inline void ShortEnd(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
    {
        // The steps cycle through the words and finish on h0 and h1, the two that SpookyShort
        // returns.
        h3 ^= h2; h2 = Rot64(h2, 15); h3 += h2;
        h0 ^= h3; h3 = Rot64(h3, 52); h0 += h3;
        h1 ^= h0; h0 = Rot64(h0, 26); h1 += h0;
        h2 ^= h1; h1 = Rot64(h1, 51); h2 += h1;
        h3 ^= h2; h2 = Rot64(h2, 28); h3 += h2;
        h0 ^= h3; h3 = Rot64(h3, 9);  h0 += h3;
        h1 ^= h0; h0 = Rot64(h0, 47); h1 += h0;
        h2 ^= h1; h1 = Rot64(h1, 54); h2 += h1;
        h3 ^= h2; h2 = Rot64(h2, 32); h3 += h2;
        h0 ^= h3; h3 = Rot64(h3, 25); h0 += h3;
        h1 ^= h0; h0 = Rot64(h0, 63); h1 += h0;
    }

    void SpookyShort(const uint8_t* p, size_t length, uint64_t* hash1, uint64_t* hash2)
    {
        size_t remainder = length % 32;
        uint64_t a = *hash1;
        uint64_t b = *hash2;
        uint64_t c = kSpookyConst;
        uint64_t d = kSpookyConst;

        // With 15 bytes or fewer the remainder is the whole length, and the switch below does all
        // the reading.
        if (length > 15)
        {
            // 32-byte pieces, then one 16-byte piece if it fits.
            const uint8_t* end = p + (length / 32) * 32;
            for (; p < end; p += 32)
            {
                // The first 16 bytes enter c and d before the mix and the other 16 enter a and b
                // after it, to be stirred by the next ShortMix or by ShortEnd.
                c += Load64(p);
                d += Load64(p + 8);
                ShortMix(a, b, c, d);
                a += Load64(p + 16);
                b += Load64(p + 24);
            }
            // For 50 bytes, one 32-byte piece leaves 18; this step takes 16 of them and case 2
            // reads the last 2.
            if (remainder >= 16)
            {
                c += Load64(p);
                d += Load64(p + 8);
                ShortMix(a, b, c, d);
                p += 16;
                remainder -= 16;
            }
        }

        // The last 0..15 bytes, with the length folded into the top byte of d.
        d += static_cast<uint64_t>(length) << 56;
        // The length is below 192 here, so it fits in that top byte, and the tail bytes added to d
        // stay below bit 56. The cases build a little-endian value without reading past the
        // message: with 13 bytes left, bytes 0..7 go to c, 8..11 to the low half of d and byte 12
        // to bits 32..39.
        switch (remainder)
        {
            case 15: d += static_cast<uint64_t>(p[14]) << 48; [[fallthrough]];
            case 14: d += static_cast<uint64_t>(p[13]) << 40; [[fallthrough]];
            case 13: d += static_cast<uint64_t>(p[12]) << 32; [[fallthrough]];
            case 12: d += Load32(p + 8); c += Load64(p); break;
            case 11: d += static_cast<uint64_t>(p[10]) << 16; [[fallthrough]];
            case 10: d += static_cast<uint64_t>(p[9]) << 8; [[fallthrough]];
            case 9:  d += static_cast<uint64_t>(p[8]); [[fallthrough]];
            case 8:  c += Load64(p); break;
            case 7:  c += static_cast<uint64_t>(p[6]) << 48; [[fallthrough]];
            case 6:  c += static_cast<uint64_t>(p[5]) << 40; [[fallthrough]];
            case 5:  c += static_cast<uint64_t>(p[4]) << 32; [[fallthrough]];
            case 4:  c += Load32(p); break;
            case 3:  c += static_cast<uint64_t>(p[2]) << 16; [[fallthrough]];
            case 2:  c += static_cast<uint64_t>(p[1]) << 8; [[fallthrough]];
            case 1:  c += static_cast<uint64_t>(p[0]); break;
            // An empty message lands here too: no byte is read, and the seeds still go through
            // ShortEnd.
            case 0:  c += kSpookyConst; d += kSpookyConst; break;
        }
        ShortEnd(a, b, c, d);
        *hash1 = a;
        *hash2 = b;
    }

    // ---- block form (192 bytes and more) ----

    struct State
    {
        uint64_t h0, h1, h2, h3, h4, h5, h6, h7, h8, h9, h10, h11;
    };

    inline void Mix(const uint8_t* data, State& s)
    {
        // Line i adds message word i to state word i and then stirs its neighbours, with indices
        // wrapping at 12. Each line uses words the line before has changed, so the order matters.
        s.h0 += Load64(data + 0);   s.h2 ^= s.h10; s.h11 ^= s.h0;  s.h0 = Rot64(s.h0, 11);   s.h11 += s.h1;
        s.h1 += Load64(data + 8);   s.h3 ^= s.h11; s.h0 ^= s.h1;   s.h1 = Rot64(s.h1, 32);   s.h0 += s.h2;
        s.h2 += Load64(data + 16);  s.h4 ^= s.h0;  s.h1 ^= s.h2;   s.h2 = Rot64(s.h2, 43);   s.h1 += s.h3;
        s.h3 += Load64(data + 24);  s.h5 ^= s.h1;  s.h2 ^= s.h3;   s.h3 = Rot64(s.h3, 31);   s.h2 += s.h4;
        s.h4 += Load64(data + 32);  s.h6 ^= s.h2;  s.h3 ^= s.h4;   s.h4 = Rot64(s.h4, 17);   s.h3 += s.h5;
        s.h5 += Load64(data + 40);  s.h7 ^= s.h3;  s.h4 ^= s.h5;   s.h5 = Rot64(s.h5, 28);   s.h4 += s.h6;
        s.h6 += Load64(data + 48);  s.h8 ^= s.h4;  s.h5 ^= s.h6;   s.h6 = Rot64(s.h6, 39);   s.h5 += s.h7;
        s.h7 += Load64(data + 56);  s.h9 ^= s.h5;  s.h6 ^= s.h7;   s.h7 = Rot64(s.h7, 57);   s.h6 += s.h8;
        s.h8 += Load64(data + 64);  s.h10 ^= s.h6; s.h7 ^= s.h8;   s.h8 = Rot64(s.h8, 55);   s.h7 += s.h9;
        s.h9 += Load64(data + 72);  s.h11 ^= s.h7; s.h8 ^= s.h9;   s.h9 = Rot64(s.h9, 54);   s.h8 += s.h10;
        s.h10 += Load64(data + 80); s.h0 ^= s.h8;  s.h9 ^= s.h10;  s.h10 = Rot64(s.h10, 22); s.h9 += s.h11;
        s.h11 += Load64(data + 88); s.h1 ^= s.h9;  s.h10 ^= s.h11; s.h11 = Rot64(s.h11, 46); s.h10 += s.h0;
    }

    inline void EndPartial(State& s)
    {
        // Takes no input; it only spreads the state around the ring, and End runs it three times.
        s.h11 += s.h1;  s.h2 ^= s.h11; s.h1 = Rot64(s.h1, 44);
        s.h0 += s.h2;   s.h3 ^= s.h0;  s.h2 = Rot64(s.h2, 15);
        s.h1 += s.h3;   s.h4 ^= s.h1;  s.h3 = Rot64(s.h3, 34);
        s.h2 += s.h4;   s.h5 ^= s.h2;  s.h4 = Rot64(s.h4, 21);
        s.h3 += s.h5;   s.h6 ^= s.h3;  s.h5 = Rot64(s.h5, 38);
        s.h4 += s.h6;   s.h7 ^= s.h4;  s.h6 = Rot64(s.h6, 33);
        s.h5 += s.h7;   s.h8 ^= s.h5;  s.h7 = Rot64(s.h7, 10);
        s.h6 += s.h8;   s.h9 ^= s.h6;  s.h8 = Rot64(s.h8, 13);
        s.h7 += s.h9;   s.h10 ^= s.h7; s.h9 = Rot64(s.h9, 38);
        s.h8 += s.h10;  s.h11 ^= s.h8; s.h10 = Rot64(s.h10, 53);
        s.h9 += s.h11;  s.h0 ^= s.h9;  s.h11 = Rot64(s.h11, 42);
        s.h10 += s.h0;  s.h1 ^= s.h10; s.h0 = Rot64(s.h0, 54);
    }

    inline void End(const uint8_t* data, State& s)
    {
        // The last block is added straight into the state without Mix, leaving the mixing to the
        // three passes below.
        s.h0 += Load64(data + 0);   s.h1 += Load64(data + 8);   s.h2 += Load64(data + 16);
        s.h3 += Load64(data + 24);  s.h4 += Load64(data + 32);  s.h5 += Load64(data + 40);
        s.h6 += Load64(data + 48);  s.h7 += Load64(data + 56);  s.h8 += Load64(data + 64);
        s.h9 += Load64(data + 72);  s.h10 += Load64(data + 80); s.h11 += Load64(data + 88);
        EndPartial(s);
        EndPartial(s);
        EndPartial(s);
    }
}

void Hash128Spooky(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    const uint8_t* p = static_cast<const uint8_t*>(message);
    if (length < kShortLimit)
    {
        SpookyShort(p, length, hash1, hash2);
        return;
    }

    State s;
    // Each seed fills every third word and the constant fills the rest, so both seeds take part
    // from the first block.
    s.h0 = s.h3 = s.h6 = s.h9 = *hash1;
    s.h1 = s.h4 = s.h7 = s.h10 = *hash2;
    s.h2 = s.h5 = s.h8 = s.h11 = kSpookyConst;

    const uint8_t* end = p + (length / kBlockBytes) * kBlockBytes;
    for (; p < end; p += kBlockBytes)
        Mix(p, s);

    // The last partial block, zero-padded, with its byte count in its last byte.
    const size_t remainder = length - (length / kBlockBytes) * kBlockBytes;
    uint8_t last[kBlockBytes];
    // The remainder is at most 95, so the final byte is free for the count. For 200 bytes, two
    // blocks are mixed, bytes 192..199 land in last[0..7] and last[95] becomes 8. The count tells
    // a message ending in zero bytes from a shorter one that is padded. A length of exactly 192
    // still sends an all-zero block through End.
    memcpy(last, end, remainder);
    memset(last + remainder, 0, kBlockBytes - remainder);
    last[kBlockBytes - 1] = static_cast<uint8_t>(remainder);
    End(last, s);

    *hash1 = s.h0;
    *hash2 = s.h1;
}
