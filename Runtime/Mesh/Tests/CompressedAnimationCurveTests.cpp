// Compressed rotation curves: times in hundredths, the slope choice, and the round trip.
#include <gtest/gtest.h>

#include <math.h>

#include <initializer_list>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

namespace compressed_animation_curve_tests
{

namespace
{
    // Each key is a turn about y built from sine and cosine of one angle, so the value has unit
    // length. The two flags give the two ways in which in and out slopes can disagree; with both
    // false they match at each key.
    AnimationCurve<Quaternionf> MakeCurve(bool outSlopesDiffer, bool nanInSlope)
    {
        AnimationCurve<Quaternionf> curve;
        const float times[3] = {0.0f, 0.5f, 1.25f};
        for (int k = 0; k < 3; ++k)
        {
            const float a = 0.3f * (float)k;
            Keyframe<Quaternionf> key(times[k], Quaternionf(0, sinf(a), 0, cosf(a)));
            key.inSlope = Quaternionf(0, 0.2f * (float)k, 0, -0.1f);
            key.outSlope = outSlopesDiffer && k == 1 ? Quaternionf(0, 0.5f, 0, 0) : key.inSlope;
            // Set after outSlope has been copied from inSlope, so only the in slope holds the NaN
            // and the pair at key 2 differs.
            if (nanInSlope && k == 2)
                key.inSlope.x = NAN;
            curve.AddKey(key);
        }
        curve.SetPreInfinity(AnimationCurve<Quaternionf>::kWrapRepeat);
        return curve;
    }
}

TEST(CompressedAnimationCurveTest, SlopesAreStoredOnceUnlessTheyDiffer)
{
    struct Case
    {
        bool differ, nan;
        uint32_t slopeItems;
    };
    // Three keys of four components make 12 items when one slope serves both sides, and 24 when in
    // and out are kept apart. One differing key is enough to double the whole vector, and a NaN on
    // one side counts as a difference.
    const Case cases[] = {{false, false, 12}, {true, false, 24}, {false, true, 24}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.differ * 10 + c.nan);
        const AnimationCurve<Quaternionf> curve = MakeCurve(c.differ, c.nan);
        CompressedAnimationCurve compressed;
        compressed.CompressQuatCurve(curve, "Root/Arm");
        EXPECT_EQ(compressed.m_Slopes.GetNumItems(), c.slopeItems);
        EXPECT_EQ(compressed.m_Slopes.GetBitSize(), 6);

        AnimationCurve<Quaternionf> out;
        core::string path;
        ASSERT_TRUE(compressed.DecompressQuatCurve(out, path));
        EXPECT_STREQ(path.c_str(), "Root/Arm");
        ASSERT_EQ(out.GetKeyCount(), 3);
        EXPECT_EQ(out.GetPreInfinity(), AnimationCurve<Quaternionf>::kWrapRepeat);
        EXPECT_FLOAT_EQ(out.GetKey(2).time, 1.25f);
        EXPECT_NEAR(out.GetKey(1).value.y, sinf(0.3f), 4e-3f);
        // Six bits over slopes from -0.1 to 0.5 give a step of 0.6 / 63, about 0.0095, so the
        // tolerance is about two steps.
        EXPECT_NEAR(out.GetKey(1).outSlope.y, c.differ ? 0.5f : 0.2f, 0.02f);
        // With one stored slope both sides decode from the same number, so they must match bit for
        // bit.
        if (!c.differ && !c.nan)
        {
            EXPECT_EQ(memcmp(&out.GetKey(1).inSlope, &out.GetKey(1).outSlope, sizeof(Quaternionf)), 0);
        }
    }
}

TEST(CompressedAnimationCurveTest, TimesAreHundredthsFromTheEarliestNegativeKey)
{
    AnimationCurve<Quaternionf> curve;
    curve.AddKey(Keyframe<Quaternionf>(-0.5f, Quaternionf(0, 0, 0, 1)));
    curve.AddKey(Keyframe<Quaternionf>(0.25f, Quaternionf(0, 0, 0, 1)));
    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve(curve, "");
    uint32_t times[2];
    ASSERT_TRUE(compressed.m_Times.Unpack(times, 2));
    // The key at -0.5 becomes the zero point, which keeps the stored times unsigned; 0.25 then
    // lies (0.25 + 0.5) × 100 = 75 hundredths after it.
    EXPECT_EQ(times[0], 0u);
    EXPECT_EQ(times[1], 75u);
}

TEST(CompressedAnimationCurveTest, MismatchedVectorsAreRefused)
{
    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve(MakeCurve(false, false), "p");
    const uint32_t extra[4] = {1, 2, 3, 4};
    compressed.m_Times.Pack(extra, 4);  // four times for three values
    AnimationCurve<Quaternionf> out = MakeCurve(true, false);
    // Differs from the stored path "p", so a refusal that had already written its outputs would
    // show here.
    core::string path = "kept";
    EXPECT_FALSE(compressed.DecompressQuatCurve(out, path));
    EXPECT_EQ(out.GetKeyCount(), 3);
    EXPECT_STREQ(path.c_str(), "kept");
}

// Zero-bit times and slopes hold no data whatever count they claim, and rotations read
// without their bytes claim as many: such a curve is refused before room is made for its keys.
TEST(CompressedAnimationCurveTest, CountsWithoutTheirDataAreRefusedBeforeRoomIsMade)
{
    // A key has a time and three quaternions, at least 52 bytes, so room for 2^22 keys would take
    // over 200 MiB, well past the 64 MiB limit checked at the end.
    const uint32_t keys = 1u << 22;
    // Writes each word lowest byte first, the order in which the stored form is read.
    auto stored = [](std::initializer_list<uint32_t> words) {
        dynamic_array<uint8_t> bytes;
        for (uint32_t word : words)
            for (int i = 0; i < 4; ++i)
                bytes.push_back((uint8_t)(word >> (8 * i)));
        return bytes;
    };
    CompressedAnimationCurve compressed;
    ASSERT_TRUE(ReadValueFromMemory(compressed.m_Times, stored({keys, 0, 0})));         // count, no data, 0 bits
    ASSERT_TRUE(ReadValueFromMemory(compressed.m_Values, stored({keys, 0})));           // count, no data
    // Four slopes a key is the shared-slope count, so the three vectors agree with each other and
    // a comparison of counts alone would not refuse them.
    ASSERT_TRUE(ReadValueFromMemory(compressed.m_Slopes, stored({4 * keys, 0, 0, 0, 0})));  // count, range, start, no data, 0 bits
    ASSERT_EQ(compressed.m_Values.GetNumItems(), keys);
    AnimationCurve<Quaternionf> out = MakeCurve(false, false);
    core::string path = "kept";
    EXPECT_FALSE(compressed.DecompressQuatCurve(out, path));
    EXPECT_EQ(out.GetKeyCount(), 3);
    // The peak is read, not the current use: room made and given back within the call would no
    // longer show in the current figure.
    BaseAllocator* allocator = GetMemoryManager().GetAllocatorForLabel(kMemVertexData);
    ASSERT_NE(allocator, nullptr);
    EXPECT_LT(allocator->GetPeakUsedBytes(), (size_t)64 << 20) << "no room made for the claimed keys";
}

}  // namespace compressed_animation_curve_tests
