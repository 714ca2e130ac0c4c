/*
 * Checks a gradient that keeps separate colour and alpha keys, up to eight of each, with times
 * stored in 16 bits. The tests fill one through its setters, then read the stored keys back or
 * evaluate four times at once, in blending and in fixed mode. Others bake it into a sample table
 * of merged times, or pass it through a value tree writer and reader, editing the tree in between
 * to imitate older or damaged data. Colours and alphas share key slots: GetKey(i) joins the i-th
 * colour with the i-th alpha, though the two may lie at different times.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Tests/ValueTreeTransfer.h"

namespace gradient_tests
{

namespace
{
const ColorRGBAf kRed(1, 0, 0, 1);
const ColorRGBAf kBlue(0, 0, 1, 1);
const ColorRGBA32 kWhite32(255, 255, 255, 255);

::testing::AssertionResult NearColor(const ColorRGBAf& actual, const ColorRGBAf& expected, float tolerance = 0.0f)
{
    // The comparison is negated so that a NaN channel fails: NaN <= tolerance is false, while a
    // test for a difference above the tolerance would let it pass.
    for (int c = 0; c < 4; ++c)
        if (!(std::fabs(actual[c] - expected[c]) <= tolerance))
            return ::testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", "
                                                 << actual.a << ") is not (" << expected.r << ", " << expected.g << ", "
                                                 << expected.b << ", " << expected.a << ")";
    return ::testing::AssertionSuccess();
}

// The colour at each of four times.
std::vector<ColorRGBAf> Evaluate(const Gradient& g, float t0, float t1, float t2, float t3)
{
    const float times[4] = {t0, t1, t2, t3};
    ColorRGBAf out[4];
    g.Evaluate4(times, out);
    return std::vector<ColorRGBAf>(out, out + 4);
}

// The keys lie inside the range, so times on both sides of them can be tested. The alpha keys stay
// at their defaults, which makes the evaluated colours opaque.
Gradient RedToBlue(int mode)
{
    Gradient g;
    const GradientColorKey keys[] = {{kRed, 0.25f}, {kBlue, 0.75f}};
    g.SetColorKeys(keys, 2);
    g.SetMode(mode);
    return g;
}
}  // namespace

TEST(Gradient, DefaultIsOpaqueWhiteInBothModes)
{
    for (int mode : {Gradient::kModeBlend, Gradient::kModeFixed})
    {
        // A fresh gradient for each mode, so the check of the default mode sees one that no setter
        // has touched.
        Gradient g;
        EXPECT_EQ(g.GetMode(), Gradient::kModeBlend);
        g.SetMode(mode);
        EXPECT_EQ(g.GetNumColorKeys(), 2);
        EXPECT_EQ(g.GetNumAlphaKeys(), 2);
        for (const ColorRGBAf& c : Evaluate(g, 0.0f, 0.3f, 1.0f, -2.0f))
            EXPECT_TRUE(NearColor(c, ColorRGBAf(1, 1, 1, 1))) << "mode " << mode;
        EXPECT_EQ(g.EvaluateColor32(0.7f), kWhite32);
        // A NaN time compares false with every key time, yet must still end in a valid colour.
        EXPECT_EQ(g.EvaluateColor32(std::numeric_limits<float>::quiet_NaN()), kWhite32);
    }
}

TEST(Gradient, SettersKeepEightKeysAndSortThemWithinEachSet)
{
    Gradient g;
    GradientColorKey colors[10];
    GradientAlphaKey alphas[10];
    for (int i = 0; i < 10; ++i)
    {
        // Colours come in falling time order and carry alpha 0.5, which the colour setter must
        // ignore. Key i has red i/10 at time (9 - i)/10, so the key at time 0.2 has red 0.7.
        colors[i] = {ColorRGBAf(i / 10.0f, 0, 0, 0.5f), (9 - i) / 10.0f};
        alphas[i] = {i / 20.0f, i / 10.0f};  // already ascending
    }
    // Alphas go in first: sorting the colours afterwards reverses their eight slots, and would
    // disturb the alphas if the two moved together.
    g.SetAlphaKeys(alphas, 10);
    g.SetColorKeys(colors, 10);
    // The excess is cut before sorting. The dropped colours are those at 0.1 and 0.0, which would
    // have come first had all ten been sorted.
    ASSERT_EQ(g.GetNumColorKeys(), 8);
    ASSERT_EQ(g.GetNumAlphaKeys(), 8);
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        // The first eight given (times 0.9 .. 0.2), ascending.
        EXPECT_FLOAT_EQ(g.GetKey(i).r, (7 - i) / 10.0f);
        // For i = 0 the time 0.2 is stored as 0.2 * 65535 = 13107.
        EXPECT_EQ(g.GetColorTime(i), static_cast<uint16_t>((2 + i) / 10.0f * 65535.0f + 0.5f));
        // Sorting the colours moved no alpha.
        EXPECT_FLOAT_EQ(g.GetKey(i).a, i / 20.0f);
        EXPECT_EQ(g.GetAlphaTime(i), static_cast<uint16_t>(i / 10.0f * 65535.0f + 0.5f));
    }

    // Equal times keep their order.
    const GradientColorKey ties[] = {{kBlue, 0.5f}, {kRed, 0.5f}, {ColorRGBAf(0, 1, 0), 0.1f}};
    g.SetColorKeys(ties, 3);
    // Green at 0.1 moves to the front; blue stays ahead of red because it was given first.
    EXPECT_EQ(g.GetKey(0).g, 1.0f);
    EXPECT_EQ(g.GetKey(1).b, 1.0f);
    EXPECT_EQ(g.GetKey(2).r, 1.0f);
}

TEST(Gradient, KeyTimesAreStoredInFixedPoint)
{
    // Times are clamped to 0..1, scaled by 65535 and rounded. 0.25 gives 16383.75 and is stored as
    // 16384, 0.75 gives 49151.25 and is stored as 49151, and 0.5 gives 32767.5, which goes up to
    // 32768.
    const struct
    {
        float time;
        uint16_t stored;
    } cases[] = {{1.2f, 65535}, {-0.3f, 0}, {0.5f, 32768}, {0.25f, 16384}, {0.75f, 49151}, {1.0f, 65535}, {0.0f, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.time);
        Gradient g;
        // Two equal keys are passed because a single one would be moved to the ends of the range
        // and its own time lost.
        const GradientColorKey colors[] = {{kRed, c.time}, {kRed, c.time}};
        const GradientAlphaKey alphas[] = {{1, c.time}, {1, c.time}};
        g.SetColorKeys(colors, 2);
        g.SetAlphaKeys(alphas, 2);
        EXPECT_EQ(g.GetColorTime(0), c.stored);
        EXPECT_EQ(g.GetAlphaTime(1), c.stored);
    }
}

// A lone key is copied into slot 1 and the pair is placed at times 0 and 65535. The times given
// here, 0.7 and 0.3, are dropped, and the value holds over the whole range in either mode.
TEST(Gradient, FewerThanTwoKeysBecomeTwo)
{
    Gradient g;
    const GradientColorKey one[] = {{ColorRGBAf(0.2f, 0.4f, 0.6f), 0.7f}};
    const GradientAlphaKey oneAlpha[] = {{0.25f, 0.3f}};
    g.SetColorKeys(one, 1);
    g.SetAlphaKeys(oneAlpha, 1);
    EXPECT_EQ(g.GetNumColorKeys(), 2);
    EXPECT_EQ(g.GetColorTime(0), 0);
    EXPECT_EQ(g.GetColorTime(1), 65535);
    EXPECT_EQ(g.GetAlphaTime(1), 65535);
    for (int mode : {Gradient::kModeBlend, Gradient::kModeFixed})
    {
        g.SetMode(mode);
        for (const ColorRGBAf& c : Evaluate(g, 0.0f, 0.5f, 0.9f, 1.0f))
            EXPECT_TRUE(NearColor(c, ColorRGBAf(0.2f, 0.4f, 0.6f, 0.25f))) << "mode " << mode;
    }

    // No keys: key 1 copies whatever key 0 held.
    g.SetColorKeys(nullptr, 0);
    g.SetAlphaKeys(oneAlpha, 0);
    EXPECT_EQ(g.GetNumColorKeys(), 2);
    EXPECT_EQ(g.GetNumAlphaKeys(), 2);
    // Slot 0 still holds the lone colour and alpha set above, so the evaluated result would not
    // change either.
    EXPECT_EQ(g.GetKey(1), g.GetKey(0));
    EXPECT_TRUE(NearColor(g.GetKey(1), ColorRGBAf(0.2f, 0.4f, 0.6f, 0.25f)));
}

TEST(Gradient, BlendAndFixedEvaluation)
{
    const Gradient blend = RedToBlue(Gradient::kModeBlend);
    EXPECT_EQ(blend.GetColorTime(0), 16384);
    EXPECT_EQ(blend.GetColorTime(1), 49151);
    // Lanes are independent: the times are not in order.
    const std::vector<ColorRGBAf> b = Evaluate(blend, 1.0f, 0.5f, 0.0f, 0.25f);
    EXPECT_TRUE(NearColor(b[0], kBlue));
    // Halfway between the stored keys: (32767.5 - 16384) / 32767 = 0.5. The tolerance leaves room
    // for float rounding.
    EXPECT_TRUE(NearColor(b[1], ColorRGBAf(0.5f, 0, 0.5f, 1), 0.0001f));
    EXPECT_TRUE(NearColor(b[2], kRed));
    // In stored units 0.25 is 16383.75, just below the key at 16384, so the result is exactly red
    // with no trace of blue.
    EXPECT_TRUE(NearColor(b[3], kRed));

    const Gradient fixed = RedToBlue(Gradient::kModeFixed);
    // In fixed mode a time takes the colour of the first key at or after it: 0.26 is past the red
    // key and already gives blue, while 0.25 still gives red. Past the last key its colour holds.
    const std::vector<ColorRGBAf> f = Evaluate(fixed, 0.26f, 1.0f, 0.25f, 0.0f);
    EXPECT_TRUE(NearColor(f[0], kBlue));
    EXPECT_TRUE(NearColor(f[1], kBlue));
    EXPECT_TRUE(NearColor(f[2], kRed));
    EXPECT_TRUE(NearColor(f[3], kRed));

    // Alpha follows its own keys.
    Gradient fading = blend;
    const GradientAlphaKey alphas[] = {{1, 0}, {0, 1}};
    fading.SetAlphaKeys(alphas, 2);
    const std::vector<ColorRGBAf> a = Evaluate(fading, 0.0f, 0.25f, 0.5f, 1.0f);
    // At 0.25 the colour has not yet left its first key, while alpha, keyed from 0 to 1, has
    // already fallen to 0.75. The next check feeds the alpha back in as its own expectation, so
    // that the colour channels can be compared exactly.
    EXPECT_NEAR(a[1].a, 0.75f, 0.0001f);
    EXPECT_TRUE(NearColor(a[1], ColorRGBAf(1, 0, 0, a[1].a)));
    EXPECT_NEAR(a[2].a, 0.5f, 0.0001f);
    EXPECT_EQ(a[3].a, 0.0f);
}

// Both keys are stored at 32768, so the segment between them has no length to divide by. The first
// key wins on both sides, even at 0.8.
TEST(Gradient, KeysAtOneTimeBlendToTheFirst)
{
    Gradient g;
    const GradientColorKey keys[] = {{kRed, 0.5f}, {kBlue, 0.5f}};
    g.SetColorKeys(keys, 2);
    for (const ColorRGBAf& c : Evaluate(g, 0.5f, 0.2f, 0.8f, 0.5f))
        EXPECT_TRUE(NearColor(c, kRed));
}

TEST(Gradient, EightBitConversionClampsAndRounds)
{
    Gradient g;
    const GradientColorKey keys[] = {{ColorRGBAf(0.5f, 1.5f, -1.0f), 0.0f}};
    const GradientAlphaKey alphas[] = {{0.2f, 0.0f}};
    g.SetColorKeys(keys, 1);
    g.SetAlphaKeys(alphas, 1);
    // 0.5 * 255 = 127.5 rounds up to 128, 1.5 is clamped to 255, -1 to 0, and alpha 0.2 gives 51.
    // With a lone key in each set the time has no influence.
    EXPECT_EQ(g.EvaluateColor32(0.3f), ColorRGBA32(128, 255, 0, 51));

    // Four results, 16 bytes in lane order.
    const Gradient ramp = RedToBlue(Gradient::kModeBlend);
    const float times[4] = {0.0f, 1.0f, 0.5f, 0.0f};
    ColorRGBA32 out[4];
    ramp.Evaluate4Color32(times, out);
    // Reading the colours as bytes pins their memory layout: r, g, b, a for each lane, with no
    // gaps.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(out);
    const uint8_t expected[16] = {255, 0, 0, 255, 0, 0, 255, 255, 128, 0, 128, 255, 255, 0, 0, 255};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;
}

TEST(GradientSampleTable, DefaultGradientGivesThreeSamples)
{
    GradientSampleTable table;
    GradientSampleTable::Build(Gradient(), table);
    // Colour and alpha keys both sit at 0 and 1 and merge into two times. The end time is then
    // added although 1 is already there, giving 0, 1, 1.
    EXPECT_EQ(table.m_Count, 3);
    EXPECT_EQ(table.m_Times[0], 0.0f);
    // The entries past the count are filled with 1 as well, so the times never fall anywhere in
    // the array.
    for (int i = 1; i < GradientSampleTable::kMaxSamples; ++i)
        EXPECT_EQ(table.m_Times[i], 1.0f) << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(table.m_Colors[i], kWhite32) << i;
    EXPECT_EQ(table.m_InverseLengths[1], 1.0f);
    // Entry i holds 1 / (time i - time i-1). The last two times are both 1, and the division by
    // zero gives infinity.
    EXPECT_EQ(table.m_InverseLengths[2], std::numeric_limits<float>::infinity());
}

TEST(GradientSampleTable, MergesColourAndAlphaTimes)
{
    Gradient g = RedToBlue(Gradient::kModeBlend);
    const GradientAlphaKey alphas[] = {{1, 0}, {0, 0.75f}};
    g.SetAlphaKeys(alphas, 2);
    GradientSampleTable table;
    GradientSampleTable::Build(g, table);

    // Colour times 0.25 and 0.75, alpha times 0 and 0.75 (the two 0.75 are equal and merge),
    // then the end time.
    ASSERT_EQ(table.m_Count, 4);
    const float expected[] = {0.0f, 16384.0f / 65535.0f, 49151.0f / 65535.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(table.m_Times[i], expected[i]) << i;
    for (int i = 1; i < 4; ++i)
        EXPECT_FLOAT_EQ(table.m_InverseLengths[i], 1.0f / (table.m_Times[i] - table.m_Times[i - 1])) << i;
    EXPECT_EQ(table.m_Colors[0], ColorRGBA32(255, 0, 0, 255));
    // Alpha falls from 1 at time 0 to 0 at 49151. At 16384 it is 1 - 16384 / 49151 = 0.6667, and
    // times 255 that is 170.
    EXPECT_EQ(table.m_Colors[1], ColorRGBA32(255, 0, 0, 170));
    EXPECT_EQ(table.m_Colors[2], ColorRGBA32(0, 0, 255, 0));
    EXPECT_EQ(table.m_Colors[3], ColorRGBA32(0, 0, 255, 0));

    // Held colours change just after their key: every time moves down by one unit.
    g.SetMode(Gradient::kModeFixed);
    GradientSampleTable fixedTable;
    GradientSampleTable::Build(g, fixedTable);
    ASSERT_EQ(fixedTable.m_Count, 4);
    // One unit is 1/65535, so the key at time 0 lands below the range. The added end time is not
    // moved and stays exactly 1.
    EXPECT_FLOAT_EQ(fixedTable.m_Times[0], -1.0f / 65535.0f);
    EXPECT_FLOAT_EQ(fixedTable.m_Times[1], 16383.0f / 65535.0f);
    EXPECT_FLOAT_EQ(fixedTable.m_Times[2], 49150.0f / 65535.0f);
    EXPECT_EQ(fixedTable.m_Times[3], 1.0f);
    EXPECT_EQ(fixedTable.m_Colors[1], ColorRGBA32(255, 0, 0, 0));  // just before 0.25: the keys up to 0.25 and 0.75
    EXPECT_EQ(fixedTable.m_Colors[2], ColorRGBA32(0, 0, 255, 0));    // just before 0.75: the key at 0.75
}

TEST(GradientSampleTable, SixteenTimesEndAtOne)
{
    Gradient g;
    GradientColorKey colors[8];
    GradientAlphaKey alphas[8];
    for (int i = 0; i < 8; ++i)
    {
        // Colour times 0.01 to 0.71 and alpha times 0.05 to 0.75 interleave without an equal pair,
        // so nothing merges.
        colors[i] = {kRed, 0.01f + i * 0.1f};
        alphas[i] = {1, 0.05f + i * 0.1f};
    }
    g.SetColorKeys(colors, 8);
    g.SetAlphaKeys(alphas, 8);
    GradientSampleTable table;
    GradientSampleTable::Build(g, table);
    // Sixteen distinct key times and an end time would need seventeen entries. The count stops at
    // sixteen with 1 in the last, so one key time gives way to the end.
    EXPECT_EQ(table.m_Count, 16);
    EXPECT_EQ(table.m_Times[15], 1.0f);
    for (int i = 1; i < 16; ++i)
        EXPECT_LT(table.m_Times[i - 1], table.m_Times[i]) << i;
}

namespace
{
// Differs from a default gradient in colour count, mode, colours and times, so a field lost in a
// transfer shows up when the result is compared.
Gradient Sample()
{
    Gradient g;
    const GradientColorKey colors[] = {{ColorRGBAf(0.1f, 0.2f, 0.3f), 0.0f}, {ColorRGBAf(0.4f, 0.5f, 0.6f), 0.4f},
                                       {ColorRGBAf(0.7f, 0.8f, 0.9f), 1.0f}};
    const GradientAlphaKey alphas[] = {{0.3f, 0.2f}, {0.9f, 0.8f}};
    g.SetColorKeys(colors, 3);
    g.SetAlphaKeys(alphas, 2);
    g.SetMode(Gradient::kModeFixed);
    return g;
}

// Compares all the slots, including those past the key counts, because a transfer carries the
// unused ones too.
void ExpectSameGradient(const Gradient& a, const Gradient& b)
{
    EXPECT_EQ(a.GetNumColorKeys(), b.GetNumColorKeys());
    EXPECT_EQ(a.GetNumAlphaKeys(), b.GetNumAlphaKeys());
    EXPECT_EQ(a.GetMode(), b.GetMode());
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        EXPECT_EQ(a.GetKey(i), b.GetKey(i)) << i;
        EXPECT_EQ(a.GetColorTime(i), b.GetColorTime(i)) << i;
        EXPECT_EQ(a.GetAlphaTime(i), b.GetAlphaTime(i)) << i;
    }
}
}  // namespace

TEST(Gradient, TransferWritesVersionTwo)
{
    Gradient g = Sample();
    ValueTreeWriter writer;
    writer.TransferRoot(g);
    const ValueNode& root = writer.Root();
    EXPECT_EQ(root.typeName, "Gradient");
    EXPECT_EQ(root.version, 2);

    std::vector<std::string> names, types;
    for (const ValueNode& c : root.children)
    {
        names.push_back(c.name);
        types.push_back(c.typeName);
    }
    // The order of the fields is checked along with their names and types: three runs of eight,
    // then the mode and the two counts. All eight slots are written although Sample fills only
    // three colours and two alphas.
    std::vector<std::string> expectedNames, expectedTypes;
    for (const char* prefix : {"key", "ctime", "atime"})
        for (int i = 0; i < 8; ++i)
        {
            expectedNames.push_back(prefix + std::to_string(i));
            // prefix is a plain char pointer; comparing it with a std::string compares the text,
            // not the addresses.
            expectedTypes.push_back(prefix == std::string("key") ? "ColorRGBA" : "UInt16");
        }
    expectedNames.insert(expectedNames.end(), {"m_Mode", "m_NumColorKeys", "m_NumAlphaKeys"});
    expectedTypes.insert(expectedTypes.end(), {"int", "UInt8", "UInt8"});
    EXPECT_EQ(names, expectedNames);
    EXPECT_EQ(types, expectedTypes);
    EXPECT_EQ(root.Find("key1")->Find("g")->typeName, "float");
    EXPECT_FLOAT_EQ(static_cast<float>(root.Find("key1")->Find("g")->value), 0.5f);
    EXPECT_EQ(root.Find("ctime1")->value, 26214.0);
    EXPECT_EQ(root.Find("m_NumColorKeys")->value, 3.0);

    Gradient copy;
    ValueTreeReader reader(root);
    reader.TransferRoot(copy);
    ExpectSameGradient(copy, g);
}

TEST(Gradient, VersionOneKeysAreBytes)
{
    Gradient g = Sample();
    ValueTreeWriter writer;
    writer.TransferRoot(g);
    // A copy, so the edits below leave the writer's own tree as it was.
    ValueNode stored = writer.Root();
    stored.version = 1;
    const double bytes[4] = {255, 128, 0, 51};
    for (int i = 0; i < 8; ++i)
    {
        ValueNode& key = *stored.Find("key" + std::to_string(i));
        // The float channels give way to bytes, rotated by key: key 0 holds 255, 128, 0, 51 and
        // key 1 holds 128, 0, 51, 255. A swapped channel or a neighbouring key would give a
        // different colour.
        key.children.clear();
        const char* channels[] = {"r", "g", "b", "a"};
        for (int c = 0; c < 4; ++c)
            key.Add(ValueNode(channels[c], "UInt8", bytes[(c + i) % 4]));
    }
    // A field absent from the tree must leave its member alone, so key 5 is compared with its
    // value from before the read.
    stored.Remove("key5");

    Gradient read;
    const ColorRGBAf keptKey5 = read.GetKey(5);
    ValueTreeReader reader(stored);
    reader.TransferRoot(read);
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        if (i == 5)
        {
            EXPECT_EQ(read.GetKey(i), keptKey5);
            continue;
        }
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(read.GetKey(i)[c], static_cast<float>(bytes[(c + i) % 4]) / 255.0f);
    }
    // The old version changes only how the key colours are read; times, counts and mode come
    // through as written.
    EXPECT_EQ(read.GetColorTime(1), g.GetColorTime(1));
    EXPECT_EQ(read.GetNumColorKeys(), 3);
    EXPECT_EQ(read.GetMode(), Gradient::kModeFixed);
}

TEST(Gradient, ReadRepairsKeyCounts)
{
    Gradient g = Sample();
    ValueTreeWriter writer;
    writer.TransferRoot(g);

    {
        ValueNode stored = writer.Root();
        stored.Find("m_NumColorKeys")->value = 1;
        stored.Find("m_NumAlphaKeys")->value = 0;
        Gradient read;
        ValueTreeReader reader(stored);
        reader.TransferRoot(read);
        EXPECT_EQ(read.GetNumColorKeys(), 2);
        EXPECT_EQ(read.GetNumAlphaKeys(), 2);
        // Slot 1 was written with red 0.4 and alpha 0.9. The repair copies slot 0 over it, as the
        // setters do for a lone key, and moves the alpha times from 0.2 and 0.8 to the two ends.
        EXPECT_EQ(read.GetKey(1).r, read.GetKey(0).r);
        EXPECT_EQ(read.GetKey(1).b, read.GetKey(0).b);
        EXPECT_EQ(read.GetKey(1).a, read.GetKey(0).a);
        EXPECT_EQ(read.GetColorTime(1), 65535);
        EXPECT_EQ(read.GetAlphaTime(0), 0);
        EXPECT_EQ(read.GetAlphaTime(1), 65535);
    }
    {
        // More keys than a gradient holds: evaluation must not walk past the eighth.
        ValueNode stored = writer.Root();
        // 200 still fits the UInt8 field, and 9 is the first count past the limit. Both are cut to
        // 8.
        stored.Find("m_NumColorKeys")->value = 200;
        stored.Find("m_NumAlphaKeys")->value = 9;
        Gradient read;
        ValueTreeReader reader(stored);
        reader.TransferRoot(read);
        EXPECT_EQ(read.GetNumColorKeys(), 8);
        EXPECT_EQ(read.GetNumAlphaKeys(), 8);
    }
}

}  // namespace gradient_tests
