/*
 * Pins the rules that are derived from a texture format: level and mip chain sizes, membership of
 * the format families, and alignment and minimum sizes. Sizes are checked against tables of worked
 * examples. Families are checked by running a predicate over a wide range of numbers and comparing
 * the whole set of matches, so the tests depend on the numeric values of the formats and fail if
 * these shift.
 */
#include <gtest/gtest.h>

#include <set>

#include "Runtime/Textures/TextureFormat.h"

namespace texture_format_tests
{

namespace
{
    // A level's dimensions and format with the byte count GetLevelSize must return.
    struct LevelCase
    {
        int width, height;
        TextureFormat format;
        size_t bytes;
    };

    class LevelSizeTest : public ::testing::TestWithParam<LevelCase> {};

    TEST_P(LevelSizeTest, FollowsTheFormatsRule)
    {
        const LevelCase& c = GetParam();
        EXPECT_EQ(GetLevelSize(c.width, c.height, c.format), c.bytes);
    }

    // ETC_RGB4 does not round up to blocks: 6 x 6 is 36 pixels at 4 bits, 18 bytes, with one block
    // of 8 as the minimum. DXT1 does round: 5 x 5 takes 2 x 2 blocks, 32 bytes. Crunched formats
    // and unassigned numbers such as 38 give 0.
    INSTANTIATE_TEST_SUITE_P(Formats, LevelSizeTest, ::testing::Values(
        LevelCase{1, 1, kTexFormatPVRTC_RGB2, 32},     // padded to 16 x 8
        LevelCase{1, 1, kTexFormatPVRTC_RGBA4, 32},    // padded to 8 x 8
        LevelCase{32, 16, kTexFormatPVRTC_RGB2, 128},
        LevelCase{5, 5, kTexFormatASTC_RGB_4x4, 64},   // 2 x 2 blocks
        LevelCase{13, 1, kTexFormatASTC_RGBA_12x12, 32},
        LevelCase{3, 3, kTexFormatETC_RGB4, 8},
        LevelCase{6, 6, kTexFormatETC_RGB4, 18},
        LevelCase{3, 3, kTexFormatETC2_RGBA8, 16},
        LevelCase{8, 4, kTexFormatEAC_RG, 32},
        LevelCase{5, 5, kTexFormatDXT1, 32},
        LevelCase{5, 5, kTexFormatBC7, 64},
        LevelCase{7, 3, kTexFormatRGB24, 63},
        LevelCase{2, 2, kTexFormatRGBAFloat, 64},
        LevelCase{2, 2, kTexFormatR8, 4},
        LevelCase{4, 4, kTexFormatDXT1Crunched, 0},
        LevelCase{4, 4, (TextureFormat)38, 0},
        LevelCase{4, 4, (TextureFormat)64, 0}));

    TEST(TextureFormat, MipChainSumsTheLevels)
    {
        // The larger side decides, halving with rounding down: 640, 320, 160, 80, 40, 20, 10, 5,
        // 2, 1.
        EXPECT_EQ(CalculateMipMapCount(640, 480), 10);
        EXPECT_EQ(CalculateMipMapCount(1, 1), 1);
        // Depth counts as well: 9, 4, 2, 1 makes four levels although the other sides are only 2.
        EXPECT_EQ(CalculateMipMapCount3D(2, 2, 9), 4);
        // 4x2 RGBA32: 32 + 8 + 4
        EXPECT_EQ(GetFullMipChainSize(4, 2, kTexFormatRGBA32), 44u);
        // The offset is the sum of the levels before it: 32 + 8 for level 2.
        EXPECT_EQ(GetMipChainOffset(4, 2, kTexFormatRGBA32, 2), 40u);
        EXPECT_EQ(GetMipChainSize(4, 2, kTexFormatRGBA32, 0), 0u);
        // Every DXT1 level of an 8x8 chain is at least one block.
        EXPECT_EQ(GetFullMipChainSize(8, 8, kTexFormatDXT1), 32u + 8 + 8 + 8);
    }

    // Collects each number the predicate accepts. The scan runs past both ends of the assigned
    // values, so a predicate that lets in a negative or very large number is caught.
    std::set<int> Members(bool (*predicate)(TextureFormat))
    {
        std::set<int> out;
        for (int f = -1; f <= 1001; ++f)
            if (predicate((TextureFormat)f))
                out.insert(f);
        return out;
    }

    // Both ends are included, so {6, 6} is a single format. Neighbouring ranges merge in the set,
    // and the way they are split has no effect.
    std::set<int> Ranges(std::initializer_list<std::pair<int, int>> ranges)
    {
        std::set<int> out;
        for (auto [a, b] : ranges)
            for (int f = a; f <= b; ++f)
                out.insert(f);
        return out;
    }

    TEST(TextureFormat, FamiliesHoldExactlyTheirMembers)
    {
        EXPECT_EQ(Members(IsCompressedTextureFormat), Ranges({{10, 12}, {24, 29}, {30, 36}, {41, 47}, {48, 59}}));
        // 28 and 29 are missing here although they count as compressed above.
        EXPECT_EQ(Members(IsValidTextureFormat), Ranges({{1, 27}, {30, 36}, {41, 59}, {60, 63}}));
        EXPECT_EQ(Members(IsHalfFormat), Ranges({{15, 17}}));
        EXPECT_EQ(Members(IsFloatFormat), Ranges({{6, 6}, {18, 20}, {23, 23}}));
        EXPECT_EQ(Members(IsHighDynamicRangeFormat), Ranges({{6, 6}, {15, 20}, {22, 24}}));
        // Narrower than the compressed family: 30 to 33 and 48 to 59 are compressed but free of
        // this restriction.
        EXPECT_EQ(Members(RequiresMultipleOf4Dimensions), Ranges({{10, 12}, {24, 29}, {34, 36}, {41, 47}}));
        EXPECT_EQ(Members(HasAlphaTextureFormat),
                  Ranges({{1, 2}, {4, 6}, {9, 9}, {11, 14}, {17, 17}, {20, 20}, {25, 25}, {31, 31}, {33, 33},
                          {36, 36}, {46, 47}, {54, 59}, {61, 61}}));
        EXPECT_FALSE(IsCompressedTextureFormat(kTexFormatETC_RGB4_Alt));
        EXPECT_FALSE(IsCompressedTextureFormat(kTexFormatETC_RGBA8_Alt));
    }

    TEST(TextureFormat, BytesAlignmentAndMinimumDecodeSize)
    {
        // Expected bytes per pixel, size multiple and smallest mip size. Bytes are 0 for the block
        // formats, which have no per-pixel size. The columns are independent: crunched DXT5 needs
        // multiples of 4 yet has a minimum of 1, while PVRTC is the other way round.
        struct Row { TextureFormat format; int bytes, multiple, minimum; };
        const Row rows[] = {
            {kTexFormatAlpha8, 1, 1, 1},        {kTexFormatARGBFloat, 16, 1, 1},  {kTexFormatRGBFloat, 12, 1, 1},
            {kTexFormatRGBAHalf, 8, 1, 1},      {kTexFormatYUY2, 2, 1, 1},        {kTexFormatDXT5, 0, 4, 4},
            {kTexFormatBC5, 0, 4, 4},           {kTexFormatDXT5Crunched, 0, 4, 1},
            {kTexFormatPVRTC_RGB2, 0, 1, 16},   {kTexFormatPVRTC_RGBA4, 0, 1, 8}, {kTexFormatETC_RGB4, 0, 4, 4},
            {kTexFormatATC_RGBA8, 0, 4, 4},     {kTexFormatETC2_RGBA8, 0, 4, 4},  {kTexFormatASTC_RGB_12x12, 0, 1, 1},
            {kTexFormatETC_RGB4_Alt, 0, 1, 8},  {kTexFormatETC_RGBA8_Alt, 0, 1, 8}, {kTexFormatRG16, 2, 1, 1},
        };
        for (const Row& r : rows)
        {
            // Adds the format's number to a failure message, which otherwise would not tell the
            // rows apart.
            SCOPED_TRACE(r.format);
            EXPECT_EQ(GetBytesFromTextureFormat(r.format), r.bytes);
            EXPECT_EQ(GetTextureSizeAllowedMultiple(r.format), r.multiple);
            EXPECT_EQ(GetMinimumTextureMipSizeForFormat(r.format), r.minimum);
        }
        EXPECT_EQ(GetASTCBlockSize(kTexFormatASTC_RGBA_10x10), 10);
        // 0 marks a format that is not ASTC, so callers must check before dividing by the result.
        EXPECT_EQ(GetASTCBlockSize(kTexFormatETC2_RGB), 0);
    }
}

}  // namespace texture_format_tests
