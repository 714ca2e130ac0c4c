/*
 * Checks the CRC-32 routines against fixed check values and against zlib's crc32 on random
 * buffers. The checksum is built in three steps: a begin value, any number of updates that carry
 * the state along, and an end step that turns the state into the result. Splitting the input must
 * not change that result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>
#include <zlib.h>

#include "Runtime/Core/Utilities/CRC32.h"

namespace crc32_tests
{

namespace
{
    uint32_t Checksum(const void* data, size_t length)
    {
        return CRC32End(CRC32Update(CRC32Begin(), data, length));
    }
}

TEST(CRC32, CheckValues)
{
    EXPECT_EQ(Checksum("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Checksum("", 0), 0u);
    EXPECT_EQ(CRC32Update(CRC32Begin(), nullptr, 0), CRC32Begin());
    EXPECT_EQ(Checksum("a", 1), 0xE8B7BE43u);
}

TEST(CRC32, MatchesZlibOnRandomBuffersAlsoInChainedUpdates)
{
    std::mt19937 random(1234);
    for (int round = 0; round < 50; ++round)
    {
        const size_t length = random() % 70000;
        std::vector<uint8_t> data(length);
        for (uint8_t& b : data)
            b = static_cast<uint8_t>(random());
        const uint32_t expected = static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(length)));
        EXPECT_EQ(Checksum(data.data(), length), expected) << "length " << length;

        // The same bytes fed in random pieces, odd sizes and unaligned starts included.
        uint32_t crc = CRC32Begin();
        size_t at = 0;
        while (at < length)
        {
            // A piece may be 0 bytes long, which must leave the state as it is; the loop then
            // simply draws again.
            const size_t piece = std::min<size_t>(length - at, random() % 300);
            crc = CRC32Update(crc, data.data() + at, piece);
            at += piece;
        }
        EXPECT_EQ(CRC32End(crc), expected) << "chained, length " << length;
    }
}

}  // namespace crc32_tests
