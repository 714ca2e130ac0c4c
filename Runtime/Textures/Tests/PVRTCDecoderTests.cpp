/*
 * Feeds hand-built PVRTC blocks to DecompressNativeTextureFormat and compares the pixels it
 * writes. The colour helpers each pack one half of a block's colour word, and Uniform repeats a
 * single block, so blending with neighbours cannot change the colour and block order does not
 * matter. The parameterised test runs a table of such grids; the tests after it cover block order,
 * refused sizes and short input. Where untouched output matters, the buffer starts out filled with
 * 0xEE.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "Runtime/Textures/Decompression/TextureDecompression.h"

namespace pvrtc_decoder_tests
{

namespace
{
    // Bit 15 marks this half as opaque. Blue gets only bits 1 to 4, because bit 0 of the colour
    // word selects the modulation mode, which the punch-through case sets with 1u. OpaqueA(31, 16,
    // 8) is 0xFE10.
    uint32_t OpaqueA(int r5, int g5, int b4) { return 0x8000u | (uint32_t)(r5 << 10) | (uint32_t)(g5 << 5) | (uint32_t)(b4 << 1); }
    uint32_t OpaqueB(int r5, int g5, int b5) { return (0x8000u | (uint32_t)(r5 << 10) | (uint32_t)(g5 << 5) | (uint32_t)b5) << 16; }
    // The half's top bit stays clear, which selects the translucent layout: 3 bits of alpha, then
    // 4 bits for each colour channel.
    uint32_t TranslucentB(int a3, int r4, int g4, int b4)
    {
        return ((uint32_t)(a3 << 12) | (uint32_t)(r4 << 8) | (uint32_t)(g4 << 4) | (uint32_t)b4) << 16;
    }
    // Widens 5 bits to 8 by repeating the top bits at the bottom: 16 gives 128 | 4 = 132, and 31
    // gives 255.
    int Five(int v) { return (v << 3) | (v >> 2); }

    // Blocks in Morton order for a grid of bx x by.
    std::vector<uint8_t> Uniform(int blocks, uint32_t modulation, uint32_t colour)
    {
        std::vector<uint8_t> data((size_t)blocks * 8);
        for (int i = 0; i < blocks; ++i)
        {
            memcpy(&data[(size_t)i * 8], &modulation, 4);
            memcpy(&data[(size_t)i * 8 + 4], &colour, 4);
        }
        return data;
    }

    struct UniformCase
    {
        TextureFormat format;
        int width, height, decodedW, decodedH;
        uint32_t modulation, colour;
        uint8_t r, g, b, a;
    };

    class PVRTCUniformTest : public ::testing::TestWithParam<UniformCase> {};

    TEST_P(PVRTCUniformTest, EveryPixelOfTheGridHasTheColour)
    {
        const UniformCase& c = GetParam();
        // A block covers 8x4 pixels at 2 bits and 4x4 at 4 bits. The comparison relies on the
        // 2-bit formats having the lower enum values. An 8x8 grid at 4 bits needs 4 blocks.
        const int blocks = (c.decodedW / (c.format <= kTexFormatPVRTC_RGBA2 ? 8 : 4)) * (c.decodedH / 4);
        const std::vector<uint8_t> data = Uniform(blocks, c.modulation, c.colour);
        // Two spare columns and one spare row show whether the decoder honours the destination
        // width and stays inside the grid.
        std::vector<uint8_t> out((size_t)(c.decodedW + 2) * (c.decodedH + 1) * 4, 0xEE);
        const int dstW = c.decodedW + 2;
        ASSERT_TRUE(DecompressNativeTextureFormat(c.format, c.width, c.height, data.data(), data.size(), dstW, c.decodedH + 1, out.data()));
        for (int y = 0; y < c.decodedH + 1; ++y)
            for (int x = 0; x < dstW; ++x)
            {
                const uint8_t* p = &out[((size_t)y * dstW + x) * 4];
                if (x >= c.decodedW || y >= c.decodedH)
                {
                    ASSERT_EQ(p[0], 0xEE) << "written outside the grid at " << x << "," << y;
                    continue;
                }
                ASSERT_EQ(p[0], c.r) << x << "," << y;
                ASSERT_EQ(p[1], c.g) << x << "," << y;
                ASSERT_EQ(p[2], c.b) << x << "," << y;
                ASSERT_EQ(p[3], c.a) << x << "," << y;
            }
    }

    // Four-bit channels are first widened to 5 bits by repeating the top bit: 8 becomes 17, and
    // Five(17) is 140. The 3-bit alpha 5 becomes 10, and 10 * 17 is 170. 0xAAAAAAAA holds the
    // 2-bit value 2 for each pixel.
    INSTANTIATE_TEST_SUITE_P(Blocks, PVRTCUniformTest, ::testing::Values(
        // A 4x4 4-bit level decodes as the minimum 8x8; modulation 0 picks colour A.
        UniformCase{kTexFormatPVRTC_RGB4, 4, 4, 8, 8, 0x00000000, OpaqueA(31, 16, 8) | OpaqueB(0, 0, 0),
                    255, (uint8_t)Five(16), (uint8_t)Five((8 << 1) | 1), 255},
        // Modulation 3 everywhere picks colour B.
        UniformCase{kTexFormatPVRTC_RGBA4, 8, 8, 8, 8, 0xFFFFFFFF, OpaqueA(31, 31, 15) | OpaqueB(3, 9, 27),
                    (uint8_t)Five(3), (uint8_t)Five(9), (uint8_t)Five(27), 255},
        // Translucent colour B: 3-bit alpha doubled to 4 bits, 4-bit colour widened.
        UniformCase{kTexFormatPVRTC_RGBA4, 8, 8, 8, 8, 0xFFFFFFFF, TranslucentB(5, 15, 8, 0),
                    255, (uint8_t)Five((8 << 1) | 1), 0, (uint8_t)(10 * 17)},
        // Punch-through: value 2 is transparent, the colour halfway.
        UniformCase{kTexFormatPVRTC_RGBA4, 8, 8, 8, 8, 0xAAAAAAAA, 1u | OpaqueA(0, 0, 0) | OpaqueB(31, 0, 31),
                    127, 0, 127, 0},
        // 2 bits, 1-bit modulation: set bits pick colour B; the minimum grid is 16x8.
        UniformCase{kTexFormatPVRTC_RGB2, 1, 1, 16, 8, 0xFFFFFFFF, OpaqueA(0, 0, 0) | OpaqueB(31, 31, 31),
                    255, 255, 255, 255},
        UniformCase{kTexFormatPVRTC_RGBA2, 32, 16, 32, 16, 0x00000000, OpaqueA(0, 31, 0) | OpaqueB(31, 31, 31),
                    0, 255, 0, 255}));

    // A block's centre pixel takes that block's colours alone, so distinct blocks show
    // where Morton addressing put them on a non-square grid.
    TEST(PVRTCDecoder, MortonOrderOnNonSquareGrids)
    {
        const int bx = 4, by = 2;  // 16 x 8 at 4 bits
        std::vector<uint8_t> data((size_t)bx * by * 8, 0);
        // Bit 0 comes from y, bit 1 from x and bit 2 from the rest of x, which is enough for a 4x2
        // grid only. Block (3, 1) is stored at 1 | 2 | 4 = 7.
        auto morton = [](int x, int y) { return (y & 1) | ((x & 1) << 1) | ((x >> 1) << 2); };
        for (int y = 0; y < by; ++y)
            for (int x = 0; x < bx; ++x)
            {
                // Red differs for each block, from 0 to 25, so a misplaced block shows. The
                // modulation words stay 0 and pick colour A.
                const uint32_t colour = OpaqueA(x * 8 + y, y * 30, 0);
                memcpy(&data[(size_t)morton(x, y) * 8 + 4], &colour, 4);
            }
        std::vector<uint8_t> out(16 * 8 * 4);
        ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB4, 16, 8, data.data(), data.size(), 16, 8, out.data()));
        for (int y = 0; y < by; ++y)
            for (int x = 0; x < bx; ++x)
            {
                const uint8_t* p = &out[((size_t)(y * 4 + 2) * 16 + x * 4 + 2) * 4];
                EXPECT_EQ(p[0], Five(x * 8 + y)) << x << "," << y;
                EXPECT_EQ(p[1], Five(y * 30)) << x << "," << y;
            }
    }

    TEST(PVRTCDecoder, NonPowerOfTwoGridsAreRefused)
    {
        // Nine blocks are all that a 12x12 level needs, so the size of the data is no reason to
        // refuse it.
        std::vector<uint8_t> data(9 * 8, 0x11), out(12 * 12 * 4, 0xEE);
        EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB4, 12, 12, data.data(), data.size(), 12, 12, out.data()));
        EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 0xEE));
    }

    TEST(PVRTCDecoder, ShortSourceReadsAsZeroBlocks)
    {
        const std::vector<uint8_t> data = Uniform(1, 0, OpaqueA(31, 31, 15));  // 1 of 4 blocks
        std::vector<uint8_t> out(8 * 8 * 4, 0xEE);
        ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB4, 8, 8, data.data(), data.size(), 8, 8, out.data()));
        // Pixel (2, 2) sits on block 0's centre; pixel (6, 6) on block 3's, which is missing.
        EXPECT_EQ(out[(2 * 8 + 2) * 4], 255);
        EXPECT_EQ(out[(6 * 8 + 6) * 4], 0);
        // An all-zero colour word has its opaque bit clear and alpha 0, so the pixel is
        // transparent even in an RGB format.
        EXPECT_EQ(out[(6 * 8 + 6) * 4 + 3], 0);
    }
}

}  // namespace pvrtc_decoder_tests
