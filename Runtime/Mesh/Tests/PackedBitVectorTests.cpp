// Packed bit vectors: the three forms' bit layouts, their quantisation and the refusal of
// vectors that claim more than they hold.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Mesh/PackedBitVector.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

namespace packed_bit_vector_tests
{

namespace
{
    std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& data) { return std::vector<uint8_t>(data.begin(), data.end()); }

    // The stored form of the float vector, independently assembled.
    dynamic_array<uint8_t> StoredFloats(uint32_t items, float range, float start, std::vector<uint8_t> data, uint8_t bits)
    {
        // Header words come first, low byte first, in the order item count, range, start and data
        // length. The data bytes follow, then the bit size as a single byte. Three items in one
        // data byte give 16 + 1 + 3 padding + 1 + 3 padding = 24 bytes.
        dynamic_array<uint8_t> out;
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                out.push_back((uint8_t)(v >> (8 * i)));
        };
        u32(items);
        // The cast keeps the float's bit pattern, so 1.0f is stored as 0x3F800000; a plain
        // conversion would store 1.
        u32(__builtin_bit_cast(uint32_t, range));
        u32(__builtin_bit_cast(uint32_t, start));
        u32((uint32_t)data.size());
        for (uint8_t b : data)
            out.push_back(b);
        // The padding counts from the start of the output, which works for the data alone because
        // the header before it is 16 bytes long.
        while (out.size() % 4 != 0)
            out.push_back(0);
        out.push_back(bits);
        while (out.size() % 4 != 0)
            out.push_back(0);
        return out;
    }
}

TEST(PackedBitVectorFloatsTest, TwoBitsQuantiseToTheNearestStep)
{
    const float values[] = {0.0f, 0.5f, 1.0f};
    PackedBitVectorFloats vector;
    vector.Pack(values, 1, 4, 3, 2, false);
    EXPECT_EQ(vector.GetBitSize(), 2);
    EXPECT_EQ(vector.GetRange(), 1.0f);
    // Two bits give three steps over the range, so 0.5 becomes 1.5 and rounds up to 2. The byte is
    // 0 | 2 << 2 | 3 << 4 = 0x38.
    EXPECT_EQ(Bytes(vector.GetData()), (std::vector<uint8_t>{0x38}));  // 0, 2, 3 from bit 0
    float out[3];
    ASSERT_TRUE(vector.Unpack(out, 1, 4));
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.6666667f);
    EXPECT_EQ(out[2], 1.0f);

    // The stored form reads back to the same vector.
    dynamic_array<uint8_t> stored;
    WriteValueToMemory(vector, stored);
    EXPECT_EQ(Bytes(stored), Bytes(StoredFloats(3, 1.0f, 0.0f, {0x38}, 2)));
    PackedBitVectorFloats read;
    ASSERT_TRUE(ReadValueFromMemory(read, stored));
    // Reading starts at item 1 and takes two items, so the second stored value lands in out[0].
    ASSERT_TRUE(read.Unpack(out, 1, 4, 1, 2));
    EXPECT_EQ(out[0], 0.6666667f);
    EXPECT_EQ(out[1], 1.0f);
}

TEST(PackedBitVectorFloatsTest, EqualValuesTakeNoBits)
{
    const float values[] = {2.5f, 2.5f, 2.5f, 2.5f};
    PackedBitVectorFloats vector;
    // Two items of two components, 8 bytes apart, make the four values counted below. With a range
    // of zero the start value alone describes them, whatever bit size is asked for.
    vector.Pack(values, 2, 8, 2, 16, true);
    EXPECT_EQ(vector.GetBitSize(), 0);
    EXPECT_EQ(vector.GetData().size(), 0u);
    EXPECT_EQ(vector.GetNumItems(), 4u);
    float out[4] = {};
    ASSERT_TRUE(vector.Unpack(out, 2, 8));
    for (float v : out)
        EXPECT_EQ(v, 2.5f);
}

TEST(PackedBitVectorFloatsTest, AdjustedBitSizesFollowTheRange)
{
    struct Case
    {
        float low, high;
        int bits;
        int expected;
    };
    // With adjustment on, the bit size moves by log2 of the range and stays within 1 to 24. For
    // 1e-6 that is about 8 - 20, raised to 1; for 2000 about 16 + 11, cut to 24.
    const Case cases[] = {
        {0.0f, 4.0f, 8, 10},         // + log2(4)
        {0.0f, 0.25f, 8, 6},         // - 2
        {0.0f, 1e-6f, 8, 1},         // would go below 1
        {-1000.0f, 1000.0f, 16, 24}, // limited
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.high);
        const float values[] = {c.low, c.high};
        PackedBitVectorFloats vector;
        vector.Pack(values, 2, 8, 1, c.bits, true);
        EXPECT_EQ(vector.GetBitSize(), c.expected);
    }
}

TEST(PackedBitVectorFloatsTest, EveryLevelRoundTripsWithinHalfAStep)
{
    for (int bits : {20, 16, 10, 8, 6, 4})
    {
        SCOPED_TRACE(bits);
        std::vector<float> values;
        // The wave runs between about -9 and 5, so both the start and the range differ from the
        // trivial 0 and 1.
        for (int i = 0; i < 300; ++i)
            values.push_back(sinf((float)i * 0.37f) * 7.0f - 2.0f);
        PackedBitVectorFloats vector;
        vector.Pack(values.data(), 3, 12, 100, bits, false);
        std::vector<float> out(values.size());
        ASSERT_TRUE(vector.Unpack(out.data(), 3, 12));
        // n bits hold 2^n - 1 steps: at 4 bits a range of 14 has steps of about 0.93. The 1e-5
        // below covers float rounding, which is no longer negligible beside the 20-bit step of
        // about 1.3e-5.
        const double step = vector.GetRange() / (pow(2.0, bits) - 1.0);
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_LE(fabs((double)out[i] - values[i]), step / 2 + 1e-5) << i;
    }
}

TEST(PackedBitVectorFloatsTest, VectorsClaimingMoreThanTheyHoldAreRefused)
{
    struct Case
    {
        const char* name;
        uint32_t items;
        std::vector<uint8_t> data;
        uint8_t bits;
    };
    // Five items of 2 bits need 10 bits and one byte has 8. In the second case 25 bits do fit the
    // four bytes, so the size limit alone must refuse it.
    const Case cases[] = {
        {"bits beyond the data", 5, {0xFF}, 2},
        {"a bit size above 24", 1, {0xFF, 0xFF, 0xFF, 0xFF}, 25},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PackedBitVectorFloats vector;
        // Reading such a vector succeeds; the refusal comes from Unpack, which must check before
        // it writes the first value.
        ASSERT_TRUE(ReadValueFromMemory(vector, StoredFloats(c.items, 1.0f, 0.0f, c.data, c.bits)));
        std::vector<float> out(c.items, -7.0f);
        EXPECT_FALSE(vector.Unpack(out.data(), 1, 4));
        EXPECT_EQ(out[0], -7.0f) << "nothing written";
    }
    // More items asked for than stored.
    const float values[] = {0.0f, 1.0f};
    PackedBitVectorFloats vector;
    vector.Pack(values, 1, 4, 2, 8, false);
    float out[4];
    // Items 1 and 2 are asked for, but the last one stored is item 1.
    EXPECT_FALSE(vector.Unpack(out, 1, 4, 1, 2));
}

TEST(PackedBitVectorIntsTest, ValuesTakeTheBitsOfTheLargest)
{
    const uint32_t values[] = {0, 5, 2};
    PackedBitVectorInts vector;
    vector.Pack(values, 3);
    EXPECT_EQ(vector.GetBitSize(), 3);
    // The largest value, 5, needs 3 bits. 5 << 3 is 0x28 and 2 << 6 is 0x80, together 0xA8; the
    // ninth bit spills into a second byte.
    EXPECT_EQ(Bytes(vector.GetData()), (std::vector<uint8_t>{0xA8, 0x00}));
    uint16_t out[3];
    ASSERT_TRUE(vector.Unpack(out, 3));
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(out[2], 2);

    const uint16_t zeros[] = {0, 0};
    vector.Pack(zeros, 2);
    EXPECT_EQ(vector.GetBitSize(), 0);
    EXPECT_EQ(vector.GetData().size(), 0u);
    ASSERT_TRUE(vector.Unpack(out, 2));
    EXPECT_EQ(out[0], 0);

    // A full 32-bit width is the edge case for masks, since shifting a 32-bit value by 32 is
    // undefined.
    const uint32_t wide[] = {0xFFFFFFFFu, 1};
    vector.Pack(wide, 2);
    EXPECT_EQ(vector.GetBitSize(), 32);
    uint32_t wideOut[2];
    ASSERT_TRUE(vector.Unpack(wideOut, 2));
    EXPECT_EQ(wideOut[0], 0xFFFFFFFFu);
    EXPECT_EQ(wideOut[1], 1u);
    EXPECT_FALSE(vector.Unpack(wideOut, 3)) << "more than stored";
}

TEST(PackedBitVectorRotationsTest, TheLargestComponentIsRebuilt)
{
    // These are unit quaternions, which the rebuilding of the dropped component relies on. They
    // cover a plain case, a four-way tie in magnitude and a negative largest component.
    const Quaternionf rotations[] = {{0, 0, 0, 1}, {0.5f, -0.5f, 0.5f, -0.5f}, {0.1f, -0.9f, 0.3f, 0.3f}};
    PackedBitVectorRotations vector;
    vector.Pack(rotations, 3);
    ASSERT_EQ(vector.GetData().size(), 12u);
    // (0, 0, 0, 1): code 3, then x (9 bits) 255, y and z (10 bits) 511.
    uint32_t first;
    memcpy(&first, vector.GetData().data(), 4);
    EXPECT_EQ(first & 7, 3u);
    EXPECT_EQ(first >> 3 & 0x1FF, 255u);
    EXPECT_EQ(first >> 12 & 0x3FF, 511u);
    EXPECT_EQ(first >> 22 & 0x3FF, 511u);

    Quaternionf out[3];
    ASSERT_TRUE(vector.Unpack(out, 3));
    // Zero lies between two codes, so it comes back as about -0.002 in 9 bits and -0.001 in 10.
    EXPECT_EQ(out[0].x, (float)(255.0 / 255.5 - 1.0));
    EXPECT_EQ(out[0].y, (float)(511.0 / 511.5 - 1.0));
    EXPECT_NEAR(out[0].w, 1.0f, 1e-5f);
    EXPECT_NEAR(out[1].x, 0.5f, 4e-3f);  // the tie goes to x
    EXPECT_NEAR(out[1].w, -0.5f, 4e-3f);
    EXPECT_NEAR(out[2].y, -0.9f, 4e-3f);
    // A square root yields a magnitude without a sign, so the sign of the dropped component has to
    // survive packing too.
    EXPECT_LT(out[2].y, 0.0f);
    EXPECT_FALSE(vector.Unpack(out, 4));
}

}  // namespace packed_bit_vector_tests
