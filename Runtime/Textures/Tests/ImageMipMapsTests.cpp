/*
 * Checks mip chain generation and pixel access on raw byte buffers, with no texture object
 * involved. The mip tests fill level 0, let CreateMipMaps write the smaller levels directly behind
 * it in the same buffer, and compare them with averages worked out by hand. The access tests read
 * and write rectangles, single pixels and bilinear samples, and compare them with bytes picked
 * from the buffer or with a decode of the whole compressed level. Failing calls are judged by
 * their result, by the logged message and by untouched memory, so a LogCapture has to exist before
 * the call whose message is checked. The tests keep their buffers local and can run in any order.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Textures/Decompression/TextureDecompression.h"
#include "Runtime/Textures/Image/ImageMipMaps.h"
#include "Runtime/Textures/Image/ImagePixels.h"

namespace image_mip_maps_tests
{

namespace
{
    using threads_test::LogCapture;

    // The generator's sequence is fixed by the C++ standard, so a given seed yields the same bytes
    // on each run and a failure can be reproduced. The low byte of each draw is kept.
    std::vector<uint8_t> Noise(size_t n, uint32_t seed)
    {
        std::mt19937 rng(seed);
        std::vector<uint8_t> v(n);
        for (uint8_t& b : v)
            b = (uint8_t)rng();
        return v;
    }

    TEST(CreateMipMaps, LevelsAverageTheLevelAbove)
    {
        const size_t chain = GetFullMipChainSize(4, 4, kTexFormatRGBA32);
        // The chain takes 64 + 16 + 4 = 84 bytes. The eight bytes behind it are copied before the
        // call and compared afterwards, to catch a write past the last level.
        std::vector<uint8_t> pixels = Noise(chain + 8, 5);
        const std::vector<uint8_t> guard(pixels.end() - 8, pixels.end());
        CreateMipMaps(pixels.data(), 4, 4, 1, kTexFormatRGBA32);
        const uint8_t* level1 = pixels.data() + 64;
        const uint8_t* level2 = level1 + 16;
        for (int c = 0; c < 4; ++c)
        {
            // With 16 byte rows, offsets 0, 4, 16 and 20 are the top-left 2 x 2 block of level 0.
            // The integer division truncates, so a tolerance of 1 accepts a result that was
            // rounded instead.
            const int mean1 = (pixels[c] + pixels[4 + c] + pixels[16 + c] + pixels[20 + c]) / 4;
            EXPECT_NEAR(level1[c], mean1, 1) << c;
            // The second mean is taken from the level 1 bytes as stored, because each level is
            // built from the one above it and carries its rounding along.
            const int mean2 = (level1[c] + level1[4 + c] + level1[8 + c] + level1[12 + c]) / 4;
            EXPECT_NEAR(level2[c], mean2, 1) << c;
        }
        EXPECT_EQ(std::vector<uint8_t>(pixels.end() - 8, pixels.end()), guard);
    }

    TEST(CreateMipMaps, OddSizesHalveDownToOnePixel)
    {
        // 5 x 3 -> 2 x 1 -> 1 x 1: 15 + 2 + 1 RGB24 pixels.
        ASSERT_EQ(GetFullMipChainSize(5, 3, kTexFormatRGB24), (size_t)18 * 3);
        // The bytes behind level 0 start as 0x11, so a texel that was never written shows up.
        // Since level 0 is uniformly 200, the expected average does not depend on which texels an
        // odd side leaves out. The last three bytes guard the end of the chain.
        std::vector<uint8_t> pixels(18 * 3 + 3, 0x11);
        for (int i = 0; i < 15 * 3; ++i)
            pixels[i] = 200;
        CreateMipMaps(pixels.data(), 5, 3, 1, kTexFormatRGB24);
        for (int i = 15 * 3; i < 18 * 3; ++i)
            EXPECT_EQ(pixels[i], 200) << i;
        for (int i = 18 * 3; i < 18 * 3 + 3; ++i)
            EXPECT_EQ(pixels[i], 0x11) << i;
    }

    TEST(CreateMipMaps, VolumesAverageSlicePairs)
    {
        // 4x4x3 RGBA32: level 1 is 2x2x1 from slices 0 and 1; slice 2 does not contribute.
        std::vector<uint8_t> pixels(4 * 4 * 3 * 4 + 2 * 2 * 4 + 4, 0);
        // Each slice is 4 * 4 * 4 = 64 bytes, so the three start at 0, 64 and 128. The value 200
        // in the last one would visibly raise the mean if it were included.
        memset(pixels.data(), 10, 64);
        memset(pixels.data() + 64, 21, 64);
        memset(pixels.data() + 128, 200, 64);
        CreateMipMaps(pixels.data(), 4, 4, 3, kTexFormatRGBA32);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(pixels[192 + i], 15) << i;  // (10 + 21) >> 1
        // Level 2 is the single texel behind the 16 bytes of level 1, at 192 + 16 = 208.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(pixels[208 + i], 15) << i;

        // Halves average through float and truncate: the midpoint of 0x3C00 and 0x3C01
        // stays 0x3C00 (rounding would carry to 0x3C01).
        std::vector<uint16_t> halves(2 * 2 * 2 + 1 + 1, 0);
        // Slice 0 holds the larger value and slice 1 the smaller, so the eight inputs average
        // exactly halfway between two neighbouring halves. Element 8 is the one texel of level 1.
        halves[0] = halves[1] = halves[2] = halves[3] = 0x3C01;
        halves[4] = halves[5] = halves[6] = halves[7] = 0x3C00;
        CreateMipMaps(reinterpret_cast<uint8_t*>(halves.data()), 2, 2, 2, kTexFormatRHalf);
        EXPECT_EQ(halves[8], 0x3C00);
    }

    TEST(CreateMipMaps, ZeroSideWarnsAndWritesNothing)
    {
        // The capture must be in place before the call that warns. The buffer is filled with 7 so
        // that any write, even of zeros, can be seen.
        LogCapture log;
        std::vector<uint8_t> pixels(64, 7);
        CreateMipMaps(pixels.data(), 0, 4, 1, kTexFormatRGBA32);
        EXPECT_TRUE(log.Contains("Invalid width (0) or height (4) used for creating mipmaps."));
        for (uint8_t b : pixels)
            ASSERT_EQ(b, 7);
        // Block formats have no image views: nothing written either.
        CreateMipMaps(pixels.data(), 4, 4, 1, kTexFormatDXT1);
        for (uint8_t b : pixels)
            ASSERT_EQ(b, 7);
    }

    // One rejected access to a 4 x 4 image. The set flag picks SetImagePixels over GetImagePixels,
    // and colors is used just for writes.
    struct RectCase
    {
        const char* name;
        TextureFormat format;
        int x, y, w, h;
        bool set;
        // The array length claimed in the call. The test's vector holds 16 colours whatever this
        // says, so a count of 3 for a 2 x 2 rectangle is refused by the check and not by running
        // out of memory.
        int colors;
        const char* message;
    };

    class PixelAccessErrors : public ::testing::TestWithParam<RectCase> {};

    TEST_P(PixelAccessErrors, ReportAndLeaveTheOutput)
    {
        const RectCase& c = GetParam();
        LogCapture log;
        // Sixteen bytes per pixel is enough for four float channels, so the same buffer serves
        // whichever format a case names.
        std::vector<uint8_t> pixels(4 * 4 * 16, 3);
        const std::vector<uint8_t> before = pixels;
        std::vector<ColorRGBAFloat> colors(16, ColorRGBAFloat(0.5f, 0.5f, 0.5f, 0.5f));
        bool ok;
        if (c.set)
            ok = SetImagePixels(pixels.data(), 4, 4, c.format, c.x, c.y, c.w, c.h, c.colors, colors.data());
        else
            ok = GetImagePixels(pixels.data(), 4, 4, c.format, c.x, c.y, c.w, c.h, colors.data());
        EXPECT_FALSE(ok);
        // The last message is printed on failure; the empty check is needed because back() on an
        // empty container is undefined.
        EXPECT_TRUE(log.Contains(c.message)) << (log.Messages().empty() ? "" : log.Messages().back());
        // The image must stay unchanged for failed reads as well as failed writes. For reads, the
        // first output colour must also keep its initial 0.5.
        EXPECT_EQ(pixels, before);
        if (!c.set)
        {
            EXPECT_EQ(colors[0], ColorRGBAFloat(0.5f, 0.5f, 0.5f, 0.5f));
        }
    }

    // In LastConditionWins both x = -1 and y + h = 7 are out of range, and the message reports the
    // y overflow: a later check replaces the text of an earlier one. In SetTooFewColours a 2 x 2
    // rectangle needs 4 colours but 3 are announced. PVRTCPartialRead fails because of the
    // rectangle, since CompressedRegions reads a whole PVRTC image successfully.
    INSTANTIATE_TEST_SUITE_P(
        Table, PixelAccessErrors,
        ::testing::Values(
            RectCase{"XPastTheRight", kTexFormatRGBA32, 3, 0, 2, 2, false, 0, "Texture rectangle is out of bounds (3 + 2 > 4)"},
            RectCase{"LastConditionWins", kTexFormatRGBA32, -1, 5, 2, 2, false, 0, "Texture rectangle is out of bounds (5 + 2 > 4)"},
            RectCase{"NegativeY", kTexFormatRGBA32, 0, -2, 2, 2, false, 0, "Texture rectangle is out of bounds (-2 < 0)"},
            RectCase{"EmptyRead", kTexFormatRGBA32, 0, 0, 0, 2, false, 0, "Width and height must be positive"},
            RectCase{"DXTRead", kTexFormatDXT1, 0, 0, 2, 2, false, 0,
                     "Cannot access pixel data of compressed texture formats which cannot be partially decompressed (such as Crunch)."},
            RectCase{"PVRTCPartialRead", kTexFormatPVRTC_RGB4, 0, 0, 2, 2, false, 0,
                     "Cannot access pixel data of compressed texture formats which cannot be partially decompressed (such as Crunch)."},
            RectCase{"R16Read", kTexFormatR16, 0, 0, 2, 2, false, 0, kUnsupportedReadFormatMessage},
            RectCase{"SetBGRA32", kTexFormatBGRA32, 0, 0, 2, 2, true, 16, kUnsupportedWriteFormatMessage},
            RectCase{"SetCompressed", kTexFormatETC_RGB4, 0, 0, 2, 2, true, 16, kUnsupportedWriteFormatMessage},
            RectCase{"SetTooFewColours", kTexFormatRGBA32, 0, 0, 2, 2, true, 3, "Array size must be at least width*height"},
            RectCase{"SetOutOfBounds", kTexFormatRGBA32, 3, 3, 2, 2, true, 16, "Texture rectangle is out of bounds"},
            RectCase{"SetEmpty", kTexFormatRGBA32, 0, 0, 2, -1, true, 16, "Width and height must be positive"}),
        [](const ::testing::TestParamInfo<RectCase>& info) { return std::string(info.param.name); });

    TEST(PixelAccess, RectanglesReadRowByRow)
    {
        // BGRA32 reads even though it cannot be written.
        std::vector<uint8_t> pixels(4 * 4 * 4);
        // The largest value is 63 * 3 = 189, so nothing wraps and all bytes differ; a wrong offset
        // cannot match by chance.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = (uint8_t)(i * 3);
        ColorRGBA32 out[4];
        ASSERT_TRUE(GetImagePixels32(pixels.data(), 4, 4, kTexFormatBGRA32, 1, 2, 2, 2, out));
        // Pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36 and holds 108, 111, 114, 117 in BGRA
        // order, so the RGBA result is (114, 111, 108, 117). The last output, out[3], is the
        // opposite corner of the rectangle, (2, 3).
        const uint8_t* p = pixels.data() + (2 * 4 + 1) * 4;
        EXPECT_EQ(out[0], ColorRGBA32(p[2], p[1], p[0], p[3]));
        const uint8_t* q = pixels.data() + (3 * 4 + 2) * 4;
        EXPECT_EQ(out[3], ColorRGBA32(q[2], q[1], q[0], q[3]));
        ColorRGBAFloat f[4];
        ASSERT_TRUE(GetImagePixels(pixels.data(), 4, 4, kTexFormatBGRA32, 1, 2, 2, 2, f));
        EXPECT_FLOAT_EQ(f[0].r, p[2] / 255.0f);
        EXPECT_FLOAT_EQ(f[0].a, p[3] / 255.0f);
    }

    TEST(PixelAccess, SetWritesEachFormatsChannels)
    {
        // The second colour leaves the 0 to 1 range on purpose: byte formats must clamp it, float
        // formats must keep it.
        const ColorRGBAFloat colors[2] = {ColorRGBAFloat(1.0f, 0.5f, 0.0f, 0.25f), ColorRGBAFloat(2.0f, -1.0f, 0.2f, 1.0f)};
        uint8_t rgb[2 * 2 * 3] = {};
        ASSERT_TRUE(SetImagePixels(rgb, 2, 2, kTexFormatRGB24, 0, 1, 2, 1, 2, colors));
        // Row 0 stays zero because the rectangle covers row 1 alone. There 0.5 becomes 0.5 * 255 +
        // 0.5 = 128, 0.2 becomes 51, 2.0 clamps to 255 and -1.0 to 0.
        const uint8_t expected[12] = {0, 0, 0, 0, 0, 0, 255, 128, 0, 255, 0, 51};
        EXPECT_EQ(memcmp(rgb, expected, 12), 0);

        uint8_t alpha[2] = {};
        ASSERT_TRUE(SetImagePixels(alpha, 2, 1, kTexFormatAlpha8, 0, 0, 2, 1, 2, colors));
        // 0.25 * 255 = 63.75, which rounds to 64.
        EXPECT_EQ(alpha[0], 64);
        EXPECT_EQ(alpha[1], 255);

        float rg[4] = {};
        ASSERT_TRUE(SetImagePixels(reinterpret_cast<uint8_t*>(rg), 2, 1, kTexFormatRGFloat, 0, 0, 2, 1, 2, colors));
        EXPECT_EQ(rg[0], 1.0f);
        EXPECT_EQ(rg[1], 0.5f);
        EXPECT_EQ(rg[2], 2.0f);
        EXPECT_EQ(rg[3], -1.0f);
    }

    TEST(PixelAccess, CompressedRegions)
    {
        // Any 8 bytes form an ETC block: random blocks, read back through region reads and
        // compared with the whole level's decode.
        const int w = 8, h = 12;
        // 8 x 12 pixels are 2 x 3 blocks of 8 bytes, 48 bytes in all.
        const std::vector<uint8_t> blocks = Noise(GetLevelSize(w, h, kTexFormatETC_RGB4), 6);
        std::vector<uint8_t> whole((size_t)w * h * 4);
        ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC_RGB4, w, h, blocks.data(), blocks.size(), w, h, whole.data()));
        ColorRGBA32 region[5 * 6];
        // The rectangle covers x 3 to 7 and y 5 to 10, so it starts inside a block and crosses a
        // block edge on both axes.
        ASSERT_TRUE(GetImagePixels32(blocks.data(), w, h, kTexFormatETC_RGB4, 3, 5, 5, 6, region));
        for (int j = 0; j < 6; ++j)
            for (int i = 0; i < 5; ++i)
            {
                const uint8_t* p = whole.data() + ((size_t)(5 + j) * w + 3 + i) * 4;
                ASSERT_EQ(region[j * 5 + i], ColorRGBA32(p[0], p[1], p[2], p[3])) << i << "," << j;
            }
        const ColorRGBAFloat one = GetImagePixel(blocks.data(), w, h, kTexFormatETC_RGB4, 1, 7, 11);
        const uint8_t* last = whole.data() + ((size_t)11 * w + 7) * 4;
        EXPECT_FLOAT_EQ(one.g, last[1] / 255.0f);

        // ASTC 6x6: a region of a 13x14 level against the whole decode.
        const std::vector<uint8_t> astc = Noise(GetLevelSize(13, 14, kTexFormatASTC_RGBA_6x6), 8);
        // 13 x 14 needs 3 x 3 blocks of 6 x 6, so the whole decode is 18 x 18 and its rows are 18
        // pixels apart, not 13.
        std::vector<uint8_t> astcWhole((size_t)18 * 18 * 4);
        ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatASTC_RGBA_6x6, 13, 14, astc.data(), astc.size(), 18, 18,
                                                  astcWhole.data()));
        ColorRGBA32 astcRegion[5 * 5];
        ASSERT_TRUE(GetImagePixels32(astc.data(), 13, 14, kTexFormatASTC_RGBA_6x6, 4, 7, 5, 5, astcRegion));
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i)
            {
                const uint8_t* p = astcWhole.data() + ((size_t)(7 + j) * 18 + 4 + i) * 4;
                ASSERT_EQ(astcRegion[j * 5 + i], ColorRGBA32(p[0], p[1], p[2], p[3])) << i << "," << j;
            }

        // PVRTC reads only the whole image.
        const std::vector<uint8_t> pvrtc = Noise(GetLevelSize(8, 8, kTexFormatPVRTC_RGBA4), 7);
        std::vector<ColorRGBAFloat> all(64);
        // Just the success of the full read is checked here, not the colours.
        EXPECT_TRUE(GetImagePixels(pvrtc.data(), 8, 8, kTexFormatPVRTC_RGBA4, 0, 0, 8, 8, all.data()));
    }

    TEST(PixelAccess, BilinearSamplesWithoutAHalfPixelShift)
    {
        std::vector<uint8_t> pixels(4 * 4 * 4);
        // The values wrap past 255 from i = 51 on but stay distinct, because 5 is odd and there
        // are just 64 of them.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = (uint8_t)(i * 5 + 1);
        const auto pixel = [&](int x, int y) {
            const uint8_t* p = pixels.data() + ((size_t)y * 4 + x) * 4;
            return ColorRGBAFloat(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
        };
        const auto near = [](const ColorRGBAFloat& a, const ColorRGBAFloat& b) {
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(a[i], b[i], 1e-6f) << i;
        };
        EXPECT_EQ(GetImagePixelBilinear(pixels.data(), 4, 4, kTexFormatRGBA32, 0, 0.0f, 0.0f), pixel(0, 0));
        // 0.125 * 4 = 0.5 lies halfway between pixels 0 and 1, so the result is their mean.
        // Sampling at pixel centres would subtract half a pixel and return pixel 0 alone.
        near(GetImagePixelBilinear(pixels.data(), 4, 4, kTexFormatRGBA32, 0, 0.125f, 0.0f), (pixel(0, 0) + pixel(1, 0)) * 0.5f);
        // 1.0 * 4 = 4 is one past the last column: repeat takes it back to pixel 0, clamp holds it
        // at pixel 3.
        near(GetImagePixelBilinear(pixels.data(), 4, 4, kTexFormatRGBA32, 0, 1.0f, 0.0f), pixel(0, 0));
        near(GetImagePixelBilinear(pixels.data(), 4, 4, kTexFormatRGBA32, 1, 1.0f, 0.0f), pixel(3, 0));
        // Repeat wraps negative coordinates; clamp pins them.
        EXPECT_EQ(GetImagePixel(pixels.data(), 4, 4, kTexFormatRGBA32, 0, -1, -5), pixel(3, 3));
        // Repeat took both -1 and -5 to 3, adding 4 and 8. Here clamping turns -1 into 0 and 9
        // into 3.
        EXPECT_EQ(GetImagePixel(pixels.data(), 4, 4, kTexFormatRGBA32, 1, -1, 9), pixel(0, 3));

        LogCapture log;
        const ColorRGBAFloat white(1.0f, 1.0f, 1.0f, 1.0f);
        // The sampler returns a colour and no success flag, so an unsupported format is reported
        // through the log and white comes back.
        EXPECT_EQ(GetImagePixelBilinear(pixels.data(), 4, 4, kTexFormatR16, 0, 0.3f, 0.3f), white);
        EXPECT_EQ(GetImagePixelBilinear(pixels.data(), 4, 4, kTexFormatDXT5, 0, 0.3f, 0.3f), white);
        EXPECT_TRUE(log.Contains(kUnsupportedReadFormatMessage));
    }
}

}  // namespace image_mip_maps_tests
