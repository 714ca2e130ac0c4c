/*
 * Checks conversion, rescaling, clearing and flipping of small images in memory. A test fills a
 * source, runs either a row function on a hand-built BlitRowJob or a whole-image call on the
 * destination's ImageView, and compares the bytes with literals, with a slow per-channel model or
 * with the same result reached by another route. The last argument of BlitImage is 0 for unscaled
 * copies, 1 for point sampling and 2 for bilinear, apart from one float case. Destinations are
 * often filled with a pattern first, so that untouched bytes can be recognised after a clipped or
 * refused call.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <random>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Textures/Image/BlitterRows.h"
#include "Runtime/Textures/Image/ImageBlitter.h"
#include "Runtime/Textures/Image/ImageView.h"

namespace image_blitter_tests
{

namespace
{
    // A packed image with its own bytes.
    struct TestImage
    {
        // The view takes its pointer from bytes, so bytes must be declared, and thereby
        // initialised, before view.
        TestImage(int w, int h, TextureFormat f, uint8_t fill = 0)
            : bytes((size_t)w * h * GetImagePixelSize(f), fill), view(w, h, w * GetImagePixelSize(f), f, bytes.data()) {}
        // Assigning a new list may move the storage, so the tests that do it build the view again
        // afterwards. A copied TestImage would have a view that still points into the first one's
        // bytes.
        std::vector<uint8_t> bytes;
        ImageView view;
        // Returns the pixel's bytes as a little-endian number, first byte lowest, with unused high
        // bytes zero. Of pixels wider than 4 bytes just the first four are returned. The offset
        // assumes rows without padding.
        uint32_t Pixel(int x, int y) const
        {
            uint32_t v = 0;
            const int size = GetImagePixelSize(view.GetFormat());
            memcpy(&v, bytes.data() + ((size_t)y * view.GetWidth() + x) * size, size < 4 ? size : 4);
            return v;
        }
    };

    // The per-channel rule written out from the descriptors: widen by replication, fill
    // absent channels, keep the top bits.
    uint32_t WidenRef(uint32_t v, int bits)
    {
        // Repeating the top bits in the gap maps the largest field value to 255 and 0 to 0.
        // Examples: 6-bit 32 gives 128 | 2 = 130, 5-bit 16 gives 128 | 4 = 132, and 4-bit 15 gives
        // 15 * 17 = 255.
        switch (bits)
        {
            case 8: return v;
            case 6: return (v << 2) | (v >> 4);
            case 5: return (v << 3) | (v >> 2);
            case 4: return v * 17;
        }
        return 0;
    }

    // Model of one conversion: unpack the source into four 8-bit channels, then pack them for the
    // destination. It is kept independent of the row functions so that both have to agree.
    uint32_t ReferenceConvert(uint32_t w, TextureFormat s, TextureFormat d)
    {
        const PixelFormatDesc& sd = GetPixelFormatDesc(s);
        const PixelFormatDesc& dd = GetPixelFormatDesc(d);
        uint32_t ch[4];  // A R G B
        // Same order as ch, alpha first. That is why k == 0 is the channel that becomes 255 when
        // absent, while an absent colour becomes 0.
        const PixelChannelDesc* sc[4] = {&sd.a, &sd.r, &sd.g, &sd.b};
        // Grey has no channel masks to follow here: the one byte is spread to red, green and blue,
        // and alpha is opaque.
        if (s == kTexFormatGrey8Internal)
            ch[0] = 255, ch[1] = ch[2] = ch[3] = w & 255;
        else
            for (int k = 0; k < 4; ++k)
                ch[k] = sc[k]->bits ? WidenRef((w & sc[k]->mask) >> sc[k]->shift, sc[k]->bits) : (k == 0 ? 255 : 0);
        if (d == kTexFormatGrey8Internal)
        {
            // Each colour channel looks up its own share of the luminance, and the sum is cut to a
            // byte. Alpha plays no part.
            const LuminanceEntry* t = GetLuminanceTable();
            return (uint8_t)(t[ch[1]].r + t[ch[2]].g + t[ch[3]].b);
        }
        const PixelChannelDesc* dc[4] = {&dd.a, &dd.r, &dd.g, &dd.b};
        // Packing drops the low bits and does not round: 127 in a 5-bit field is 127 >> 3 = 15.
        // Channels the destination lacks are skipped.
        uint32_t out = 0;
        for (int k = 0; k < 4; ++k)
            if (dc[k]->bits)
                out |= (ch[k] >> (8 - dc[k]->bits)) << dc[k]->shift;
        return out;
    }

    int Size(TextureFormat f) { return GetImagePixelSize(f); }

    // Eleven formats, so the test below covers 11 * 10 = 110 ordered pairs.
    constexpr TextureFormat kIntegerFormats[] = {kTexFormatGrey8Internal, kTexFormatAlpha8, kTexFormatRGB565, kTexFormatRGB24,
                                                 kTexFormatARGB4444, kTexFormatARGB32, kTexFormatBGR24,
                                                 kTexFormatABGR32Internal, kTexFormatRGBA4444, kTexFormatBGRA32,
                                                 kTexFormatRGBA32};

    TEST(RowConverter, EveryIntegerPairMatchesTheChannelRule)
    {
        // A fixed seed gives the same bytes on each run, so a failing pair can be repeated.
        std::mt19937 rng(85);
        for (TextureFormat s : kIntegerFormats)
            for (TextureFormat d : kIntegerFormats)
            {
                if (s == d)
                    continue;
                SCOPED_TRACE(testing::Message() << s << " -> " << d);
                RowConverter converter;
                ASSERT_TRUE(MakeRowConverter(s, d, converter));
                const int n = 64;
                // The output has four extra bytes of 0xCD behind the row; the first of them is
                // checked after the conversion.
                std::vector<uint8_t> in((size_t)n * Size(s)), out((size_t)n * Size(d) + 4, 0xCD);
                for (uint8_t& b : in)
                    b = (uint8_t)rng();
                BlitRowJob job;
                job.source = in.data();
                job.destination = out.data();
                job.count = n;
                converter.ConvertRow(job);
                for (int i = 0; i < n; ++i)
                {
                    // Both start at zero because memcpy fills just the low bytes for formats under
                    // 4 bytes, and the comparison takes the whole number.
                    uint32_t w = 0, got = 0;
                    memcpy(&w, in.data() + (size_t)i * Size(s), Size(s));
                    memcpy(&got, out.data() + (size_t)i * Size(d), Size(d));
                    ASSERT_EQ(got, ReferenceConvert(w, s, d)) << "pixel " << i;
                }
                EXPECT_EQ(out[(size_t)n * Size(d)], 0xCD) << "wrote past the row";
            }
    }

    TEST(RowConverter, DirectPairsAreOneStepOthersGoThroughARGB32)
    {
        RowConverter a, b, c;
        ASSERT_TRUE(MakeRowConverter(kTexFormatRGB565, kTexFormatBGR24, a));
        EXPECT_FALSE(a.IsTwoStep());
        ASSERT_TRUE(MakeRowConverter(kTexFormatBGR24, kTexFormatRGB565, b));
        EXPECT_TRUE(b.IsTwoStep());
        EXPECT_FALSE(MakeRowConverter(kTexFormatR8, kTexFormatARGB32, c));
        // The table holds direct steps. Alpha8 to Grey8 has none, yet the previous test converts
        // that pair through MakeRowConverter.
        EXPECT_EQ(GetRowFunction(kTexFormatAlpha8, kTexFormatGrey8Internal, kRowConvert), nullptr);
        EXPECT_NE(GetRowFunction(kTexFormatGrey8Internal, kTexFormatARGB4444, kRowConvert), nullptr);
    }

    // One pixel before and after, written as little-endian numbers: for ARGB32 the alpha byte is
    // the lowest, for RGB24 the red one.
    struct PixelCase
    {
        TextureFormat from;
        uint32_t in;
        TextureFormat to;
        uint32_t out;
    };

    class PixelConversionTest : public ::testing::TestWithParam<PixelCase> {};

    TEST_P(PixelConversionTest, ConvertsOnePixel)
    {
        const PixelCase& c = GetParam();
        TestImage src(1, 1, c.from), dst(1, 1, c.to);
        // Copies as many bytes as the source format has, so the unused high bytes of the number
        // are ignored.
        memcpy(src.bytes.data(), &c.in, Size(c.from));
        dst.view.BlitImage(src.view, 0);
        EXPECT_EQ(dst.Pixel(0, 0), c.out);
    }

    // In 4444 a nibble is multiplied by 17: ARGB4444 0x1234 gives A 0x11, R 0x22, G 0x33 and B
    // 0x44, and since A is the lowest byte the ARGB32 number reads 0x44332211. 0x00007FFF is A 255
    // and R 127, and the red becomes 127 >> 3 = 15. Alpha8 has no colours, so RGB24 gets black;
    // RGB24 has no alpha, so Alpha8 gets 255.
    INSTANTIATE_TEST_SUITE_P(Rules, PixelConversionTest, ::testing::Values(
        PixelCase{kTexFormatRGB565, 0xFFFF, kTexFormatARGB32, 0xFFFFFFFF},
        PixelCase{kTexFormatRGB565, 0x8410, kTexFormatARGB32, 0x848284FF},  // A 255, R 132, G 130, B 132
        PixelCase{kTexFormatARGB32, 0x00007FFF, kTexFormatRGB565, 15u << 11},
        PixelCase{kTexFormatAlpha8, 200, kTexFormatRGB24, 0},
        PixelCase{kTexFormatRGB24, 0x123456, kTexFormatAlpha8, 255},
        PixelCase{kTexFormatARGB4444, 0x1234, kTexFormatARGB32, 0x44332211},
        PixelCase{kTexFormatARGB32, 0x000000FF, kTexFormatARGB4444, 0xF000},
        PixelCase{kTexFormatRGB24, 0x000000, kTexFormatRGBA4444, 0x000F}));  // absent alpha lands as 0xF

    TEST(ImageBlitter, WhiteBecomesGrey254)
    {
        const uint32_t white = 0xFFFFFF;
        uint8_t grey = 0;
        BlitRowJob job;
        job.source = (const uint8_t*)&white;
        job.destination = &grey;
        job.count = 1;
        GetRowFunction(kTexFormatRGB24, kTexFormatGrey8Internal, kRowConvert)(job);
        // The three luminance shares of full white add up to 254, so white does not survive a trip
        // to grey unchanged.
        EXPECT_EQ(grey, 254);
    }

    struct FloatCase
    {
        float in;
        uint8_t out;
    };

    TEST(ImageBlitter, FloatToBytesClampsAndRounds)
    {
        // Values outside 0 to 1 are clamped, 0.5 * 255 = 127.5 rounds up to 128, and a NaN ends as
        // 0 instead of an arbitrary byte.
        const FloatCase cases[] = {{1.5f, 255}, {-0.2f, 0}, {0.5f, 128}, {__builtin_nanf(""), 0}, {0.0f, 0}};
        for (const FloatCase& c : cases)
        {
            TestImage src(1, 1, kTexFormatRFloat), dst(1, 1, kTexFormatARGB32);
            memcpy(src.bytes.data(), &c.in, 4);
            dst.view.BlitImage(src.view, 0);
            // Red is the second byte of ARGB32, hence the shift by 8. The channels that RFloat
            // lacks become 1.0 and so 255, unlike the integer formats, where an absent colour
            // becomes 0.
            EXPECT_EQ(dst.Pixel(0, 0), 0xFFFF00FFu | ((uint32_t)c.out << 8)) << c.in;  // A, R, G 255, B 255
        }
    }

    TEST(ImageBlitter, FloatRFillsMissingChannelsWithOne)
    {
        TestImage src(1, 1, kTexFormatRFloat), dst(1, 1, kTexFormatRGBAFloat), half(1, 1, kTexFormatRGBAHalf);
        const float r = 0.25f;
        memcpy(src.bytes.data(), &r, 4);
        dst.view.BlitImage(src.view, 0);
        half.view.BlitImage(src.view, 0);
        float out[4];
        memcpy(out, dst.bytes.data(), 16);
        EXPECT_EQ(out[0], 0.25f);
        EXPECT_EQ(out[1], 1.0f);
        EXPECT_EQ(out[2], 1.0f);
        EXPECT_EQ(out[3], 1.0f);
        uint16_t h[4];
        memcpy(h, half.bytes.data(), 8);
        // As half floats 0x3400 is 0.25 and 0x3C00 is 1.0.
        EXPECT_EQ(h[0], 0x3400);
        EXPECT_EQ(h[1], 0x3C00);
        EXPECT_EQ(h[3], 0x3C00);
    }

    TEST(ImageBlitter, ByteToFloatUsesTheExactMultiplier)
    {
        TestImage src(1, 1, kTexFormatARGB32), dst(1, 1, kTexFormatARGBFloat);
        const uint8_t argb[4] = {255, 1, 128, 0};
        memcpy(src.bytes.data(), argb, 4);
        dst.view.BlitImage(src.view, 0);
        float out[4];
        memcpy(out, dst.bytes.data(), 16);
        // The float nearest to 1/255, given by its bits so that the comparison can be exact.
        // Dividing by 255.0f instead could differ in the last bit for some values.
        const float k = __builtin_bit_cast(float, 0x3B808081u);
        EXPECT_EQ(out[0], 255.0f * k);
        EXPECT_EQ(out[1], 1.0f * k);
        EXPECT_EQ(out[2], 128.0f * k);
        EXPECT_EQ(out[3], 0.0f);
    }

    TEST(ImageBlitter, ModeZeroWritesOnlyTheOverlap)
    {
        // One destination is smaller than the 10 x 10 source and one larger, so both the source
        // and the destination get to limit the copy.
        TestImage src(10, 10, kTexFormatARGB32, 0xFF), dst(4, 6, kTexFormatRGB565, 0), big(12, 12, kTexFormatRGB565, 0x11);
        dst.view.BlitImage(src.view, 0);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 4; ++x)
                ASSERT_EQ(dst.Pixel(x, y), 0xFFFFu);
        big.view.BlitImage(src.view, 0);
        // Pixel (9, 9) is the last one the source covers; column 10 and row 10 lie beyond it and
        // keep their fill of 0x1111.
        EXPECT_EQ(big.Pixel(9, 9), 0xFFFFu);
        EXPECT_EQ(big.Pixel(10, 9), 0x1111u);
        EXPECT_EQ(big.Pixel(0, 10), 0x1111u);
    }

    TEST(ImageBlitter, SameFormatCopyHonoursEachRowPitch)
    {
        // The rows are wider than the pixels in them: 3 pixels in 8 bytes on one side, 2 pixels in
        // 5 bytes on the other. A copy that used one pitch for both, or copied whole rows, would
        // fail.
        std::vector<uint8_t> a(3 * 8, 0), b(2 * 5, 0xEE);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                a[(size_t)y * 8 + x] = (uint8_t)(y * 10 + x);
        ImageView src(3, 3, 8, kTexFormatR8, a.data()), dst(2, 2, 5, kTexFormatR8, b.data());
        dst.BlitImage(src, 0);
        EXPECT_EQ(b[0], 0);
        EXPECT_EQ(b[1], 1);
        // Padding behind the two copied pixels stays as it was.
        EXPECT_EQ(b[2], 0xEE);
        // Offset 5 starts the second destination row and offset 8 the second source row, whose
        // first value is 1 * 10 + 0 = 10.
        EXPECT_EQ(b[5], 10);
        EXPECT_EQ(b[6], 11);
    }

    // Samples one row through the chosen kernel, reporting the job's geometry.
    TEST(ImageBlitter, BilinearShrinkAveragesNeighbours)
    {
        TestImage src(4, 1, kTexFormatAlpha8), dst(2, 1, kTexFormatAlpha8);
        const uint8_t px[4] = {0, 100, 200, 255};
        memcpy(src.bytes.data(), px, 4);
        dst.view.BlitImage(src.view, 2);
        // Step 0x20000, start 0x8000: samples at 0.5 and 2.5, fraction 128.
        EXPECT_EQ(dst.bytes[0], (0 * 128 + 100 * 128) >> 8);
        // The sum is 227.5 and the shift cuts it to 227.
        EXPECT_EQ(dst.bytes[1], (200 * 128 + 255 * 128) >> 8);
    }

    TEST(ImageBlitter, BilinearEnlargeEndsOnTheLastPixel)
    {
        // Enlarging steps by (2 - 1) / (5 - 1) = 0.25, so the last output pixel falls exactly on
        // the last source pixel. The shrink above steps by 4 / 2 = 2 instead.
        TestImage src(2, 1, kTexFormatAlpha8), dst(5, 1, kTexFormatAlpha8);
        src.bytes = {0, 200};
        src.view = ImageView(2, 1, 2, kTexFormatAlpha8, src.bytes.data());
        dst.view.BlitImage(src.view, 2);
        // Step 0x4000: positions 0, 0.25, 0.5, 0.75, 1.0.
        const uint8_t expected[5] = {0, 50, 100, 150, 200};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(dst.bytes[i], expected[i]) << i;
    }

    TEST(ImageBlitter, PointShrinkSamplesColumnsTwoAndSix)
    {
        // The step is 8 / 2 = 4 and sampling starts at half a step, which gives columns 2 and 6.
        // Red holds ten times the column, so the value read names the column.
        TestImage src(8, 1, kTexFormatRGB24), dst(2, 1, kTexFormatRGB24);
        for (int i = 0; i < 8; ++i)
            src.bytes[(size_t)i * 3] = (uint8_t)(i * 10);
        dst.view.BlitImage(src.view, 1);
        EXPECT_EQ(dst.bytes[0], 20);
        EXPECT_EQ(dst.bytes[3], 60);
    }

    TEST(ImageBlitter, OnePixelWideSourceFillsTheRow)
    {
        // With one source pixel there is no right-hand or lower neighbour to blend with, so the
        // pixel has to come out unchanged in each of the 21 places.
        TestImage src(1, 1, kTexFormatARGB32), dst(7, 3, kTexFormatARGB32);
        src.bytes = {1, 2, 3, 4};
        src.view = ImageView(1, 1, 4, kTexFormatARGB32, src.bytes.data());
        dst.view.BlitImage(src.view, 2);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x)
                ASSERT_EQ(dst.Pixel(x, y), 0x04030201u);
    }

    TEST(ImageBlitter, RescaleWithConversionWorksInTheSourceFormat)
    {
        // 3 -> 7 rescales in 3 (first in the preference list) and converts each output row.
        TestImage src(2, 2, kTexFormatRGB24), dst(3, 3, kTexFormatRGB565), viaRgb(3, 3, kTexFormatRGB24),
            expected(3, 3, kTexFormatRGB565);
        std::mt19937 rng(3);
        for (uint8_t& b : src.bytes)
            b = (uint8_t)rng();
        dst.view.BlitImage(src.view, 2);
        // Performs the two steps by hand, rescaling within RGB24 and then converting without
        // scaling. Equal bytes show that the direct blit uses this order.
        viaRgb.view.BlitImage(src.view, 2);
        expected.view.BlitImage(viaRgb.view, 0);
        EXPECT_EQ(dst.bytes, expected.bytes);
    }

    TEST(ImageBlitter, RescaleConvertingTheSourceMatchesConvertingFirst)
    {
        // 565 -> ARGB32 rescales in 5: the source rows are converted through the row cache.
        TestImage src(5, 4, kTexFormatRGB565), dst(9, 7, kTexFormatARGB32), wide(5, 4, kTexFormatARGB32),
            expected(9, 7, kTexFormatARGB32);
        std::mt19937 rng(5);
        for (uint8_t& b : src.bytes)
            b = (uint8_t)rng();
        dst.view.BlitImage(src.view, 2);
        // The opposite order to the test above: widen to ARGB32 first, then rescale. Blending in
        // RGB565 would work on 5 and 6-bit fields and lose precision that ARGB32 keeps.
        wide.view.BlitImage(src.view, 0);
        expected.view.BlitImage(wide.view, 2);
        EXPECT_EQ(dst.bytes, expected.bytes);
    }

    // The widths differ where a rescale is wanted; both images are one row high.
    struct RefusedCase
    {
        TextureFormat from, to;
        int sw, dw, mode;
    };

    class RefusedBlitTest : public ::testing::TestWithParam<RefusedCase> {};

    TEST_P(RefusedBlitTest, WritesNothingAndSaysWhich)
    {
        const RefusedCase& c = GetParam();
        // 16 bytes per pixel is enough for four 32-bit channels, so the buffers fit the formats in
        // the list.
        std::vector<uint8_t> s((size_t)c.sw * 16, 0x55), d((size_t)c.dw * 16, 0xAA);
        ImageView src(c.sw, 1, c.sw * Size(c.from), c.from, s.data());
        ImageView dst(c.dw, 1, c.dw * Size(c.to), c.to, d.data());
        threads_test::LogCapture log;
        dst.BlitImage(src, c.mode);
        // A refusal has to come before the first write, so the fill must be intact as well as the
        // message logged.
        EXPECT_EQ(d, std::vector<uint8_t>(d.size(), 0xAA));
        char message[96];
        snprintf(message, sizeof(message), "Blit from format %d to format %d is not supported", c.from, c.to);
        EXPECT_TRUE(log.Contains(message));
    }

    // The same format is no guarantee of a route: R8 is refused for bilinear here, while point
    // sampling of it works in the test below. In the last case the source is 32768 wide, which in
    // 16.16 fixed point is 2^31, one more than a signed 32-bit number can hold.
    INSTANTIATE_TEST_SUITE_P(NoRoute, RefusedBlitTest, ::testing::Values(
        RefusedCase{kTexFormatR8, kTexFormatARGB32, 2, 2, 0},
        RefusedCase{kTexFormatARGB32, kTexFormatRG16, 2, 2, 0},
        RefusedCase{kTexFormatR8, kTexFormatR8, 2, 4, 2},      // bilinear falls back to 5
        RefusedCase{kTexFormatYUY2, kTexFormatRGBA32, 2, 2, 0},
        RefusedCase{kTexFormatRGB9e5Float, kTexFormatRGBA32, 2, 2, 0},
        RefusedCase{kTexFormatRFloat, kTexFormatR8, 2, 2, 0},
        RefusedCase{kTexFormatARGB32, kTexFormatARGB32, 32768, 2, 1}));

    TEST(ImageBlitter, OwnFormatPointRescaleOfR8Works)
    {
        TestImage src(4, 1, kTexFormatR8), dst(2, 1, kTexFormatR8);
        // The step is 4 / 2 = 2 and sampling starts at column 1, so columns 1 and 3 are taken,
        // with values 2 and 4.
        src.bytes = {1, 2, 3, 4};
        src.view = ImageView(4, 1, 4, kTexFormatR8, src.bytes.data());
        dst.view.BlitImage(src.view, 1);
        EXPECT_EQ(dst.bytes[0], 2);
        EXPECT_EQ(dst.bytes[1], 4);
    }

    TEST(ImageBlitter, FloatToIntegerRescaleIsBilinearInModeOne)
    {
        TestImage src(2, 1, kTexFormatRFloat), dst(3, 1, kTexFormatARGB32);
        const float v[2] = {0.0f, 1.0f};
        memcpy(src.bytes.data(), v, 8);
        dst.view.BlitImage(src.view, 1);
        // Point sampling would give 0 or 255 here. A blend of 0.0 and 1.0 gives 0.5, which rounds
        // from 127.5 to 128, although mode 1 was asked for.
        EXPECT_EQ((dst.Pixel(1, 0) >> 8) & 0xFF, 128u);  // the middle sample is 0.5
    }

    TEST(ImageBlitter, FloatRescaleBetweenFormatsIsRefusedOnlyByTheKernel)
    {
        // RFloat to RGBAHalf works without scaling, as shown further up; it is the change of size
        // together with the change of format that is turned down, with a message of its own.
        TestImage src(2, 2, kTexFormatRFloat), dst(4, 4, kTexFormatRGBAHalf, 0x77);
        threads_test::LogCapture log;
        dst.view.BlitImage(src.view, 2);
        EXPECT_TRUE(log.Contains("Bilinear floating-point blitter is not supported for different pixel formats"));
        EXPECT_EQ(dst.bytes, std::vector<uint8_t>(dst.bytes.size(), 0x77));
    }

    TEST(ImageBlitter, HalfKernelTruncatesTheMidpoint)
    {
        const uint16_t a[2] = {0x3C00, 0x4000};  // 1.0, 2.0
        uint16_t out = 0;
        BlitRowJob job;
        // Both rows are the same, so the vertical blend cannot change the value and just the
        // horizontal one is tested.
        job.source = job.source2 = (const uint8_t*)a;
        job.destination = (uint8_t*)&out;
        job.count = 1;
        job.x = 0x8000;
        job.sourceWidth = 2;
        GetFloatBilinearFunction(kTexFormatRHalf)(job);
        // 0x8000 is half a pixel, and halfway between 1.0 and 2.0 lies 1.5, which is 0x3E00.
        EXPECT_EQ(out, 0x3E00);
    }

    // f runs from 0 to 2^bits - 1, so p1 never gets the full weight. The shift truncates, which
    // makes the order of nested calls matter.
    uint32_t Lerp(uint32_t p0, uint32_t p1, uint32_t f, int bits) { return (p0 * ((1u << bits) - f) + p1 * f) >> bits; }

    // The lane-packed kernels against the per-channel formula at random positions.
    TEST(ImageBlitter, LanePackedKernelsMatchThePerChannelFormula)
    {
        // fieldBits is the width of each channel, 0 where there is none, and shifts its lowest
        // bit. F is how many bits of the fraction the kernel uses, fewer for formats with narrow
        // channels.
        struct Kernel { TextureFormat format; int bytes; int fieldBits[4]; int shifts[4]; int F; };
        const Kernel kernels[] = {
            {kTexFormatARGB32, 4, {8, 8, 8, 8}, {0, 8, 16, 24}, 8},
            {kTexFormatRGB565, 2, {5, 6, 5, 0}, {11, 5, 0, 0}, 5},
            {kTexFormatARGB4444, 2, {4, 4, 4, 4}, {0, 4, 8, 12}, 4},
            {kTexFormatRGB24, 3, {8, 8, 8, 0}, {0, 8, 16, 0}, 8},
            {kTexFormatAlpha8, 1, {8, 0, 0, 0}, {0, 0, 0, 0}, 8},
        };
        std::mt19937 rng(221);
        for (const Kernel& k : kernels)
        {
            SCOPED_TRACE(k.format);
            const BlitRowFunction fn = GetRowFunction(k.format, k.format, kRowBilinear);
            ASSERT_NE(fn, nullptr);
            for (int trial = 0; trial < 500; ++trial)
            {
                // Eight bytes hold two pixels of the widest format here, the sample's left and
                // right neighbours in each row.
                uint8_t row0[8], row1[8];
                for (int i = 0; i < 8; ++i)
                    row0[i] = (uint8_t)rng(), row1[i] = (uint8_t)rng();
                BlitRowJob job;
                job.source = row0;
                job.source2 = row1;
                uint8_t out[4] = {};
                job.destination = out;
                job.count = 1;
                // Below 0x10000 the whole part is 0, so the left neighbour is pixel 0 and the
                // right one pixel 1.
                job.x = rng() & 0xFFFF;
                job.fraction = rng() & 0xFFFF;
                job.sourceWidth = 2;
                fn(job);
                uint32_t a = 0, b = 0, d = 0, e = 0, got = 0;
                memcpy(&a, row0, k.bytes);
                memcpy(&b, row0 + k.bytes, k.bytes);
                memcpy(&d, row1, k.bytes);
                memcpy(&e, row1 + k.bytes, k.bytes);
                memcpy(&got, out, k.bytes);
                // The top F bits of the 16-bit fraction are kept. For RGB565 with F = 5, 0x8000
                // becomes 16 out of 32.
                const uint32_t fx = (job.x >> (16 - k.F)) & ((1u << k.F) - 1), fy = job.fraction >> (16 - k.F);
                uint32_t expected = 0;
                for (int c = 0; c < 4; ++c)
                {
                    if (!k.fieldBits[c])
                        continue;
                    const uint32_t m = (1u << k.fieldBits[c]) - 1;
                    auto f = [&](uint32_t w) { return (w >> k.shifts[c]) & m; };
                    // Across each row first, then between the rows, with a truncation after each
                    // step. Blending in the other order could differ by one.
                    const uint32_t v = Lerp(Lerp(f(a), f(b), fx, k.F), Lerp(f(d), f(e), fx, k.F), fy, k.F);
                    expected |= v << k.shifts[c];
                }
                ASSERT_EQ(got, expected) << "x " << job.x << " fraction " << job.fraction;
            }
        }
    }

    TEST(ImageBlitter, OneByteKernelTruncatesHalves)
    {
        // With equal neighbours the weights add up to 256, so 255 stays 255 at this uneven
        // position. The ramp at the midpoint gives 255 * 128 >> 8 = 127, where rounding would give
        // 128.
        const uint8_t full[2] = {255, 255}, ramp[2] = {0, 255};
        uint8_t out = 0;
        BlitRowJob job;
        job.destination = &out;
        job.count = 1;
        job.sourceWidth = 2;
        job.source = job.source2 = full;
        job.x = 0x1234;
        job.fraction = 0xABCD;
        GetRowFunction(kTexFormatAlpha8, kTexFormatAlpha8, kRowBilinear)(job);
        EXPECT_EQ(out, 255);
        job.source = job.source2 = ramp;
        job.x = 0x8000;
        job.fraction = 0x8000;
        GetRowFunction(kTexFormatAlpha8, kTexFormatAlpha8, kRowBilinear)(job);
        EXPECT_EQ(out, 127);
    }

    TEST(ImageBlitter, ClearWritesTheMaskedChannels)
    {
        TestImage rgb(3, 2, kTexFormatRGB565, 0x12);
        rgb.view.ClearImage(ColorRGBA32(255, 128, 0, 255), 3);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                ASSERT_EQ(rgb.Pixel(x, y), 0xFC00u);

        TestImage argb(2, 2, kTexFormatARGB32, 0x33);
        // Mask 2 selects alpha alone, and 200 is 0xC8. Mask 3 in the other clears writes the
        // colours too.
        argb.view.ClearImage(ColorRGBA32(1, 2, 3, 200), 2);
        EXPECT_EQ(argb.Pixel(1, 1), 0x333333C8u);  // only the alpha byte changed

        TestImage bgr(1, 1, kTexFormatBGR24);
        bgr.view.ClearImage(ColorRGBA32(10, 20, 30, 40), 3);
        // Blue is the lowest byte of BGR24: 30 is 0x1E, 20 is 0x14 and 10 is 0x0A. The alpha of 40
        // has no place to go.
        EXPECT_EQ(bgr.Pixel(0, 0), 0x0A141Eu);
    }

    TEST(ImageBlitter, ClearRefusesFloatAndFormatsWithoutALayout)
    {
        TestImage f(1, 1, kTexFormatRGBAFloat, 0x44), yuv(2, 1, kTexFormatYUY2, 0x44);
        threads_test::LogCapture log;
        f.view.ClearImage(ColorRGBA32(1, 2, 3, 4), 3);
        yuv.view.ClearImage(ColorRGBA32(1, 2, 3, 4), 3);
        EXPECT_TRUE(log.Contains("Clearing float images not supported in player"));
        // A refused clear reuses the blit message and names the image's own format on both sides.
        EXPECT_TRUE(log.Contains("Blit from format 21 to format 21 is not supported"));
        EXPECT_EQ(f.bytes, std::vector<uint8_t>(16, 0x44));
        EXPECT_EQ(yuv.bytes, std::vector<uint8_t>(4, 0x44));
    }

    TEST(ImageBlitter, FlipSwapsRowsByRealPixelSize)
    {
        const TextureFormat formats[] = {kTexFormatRGB24, kTexFormatYUY2, kTexFormatRGBAHalf, kTexFormatRGBFloat, kTexFormatR8};
        for (TextureFormat f : formats)
        {
            // Three rows, so the middle one has to stay in place. The largest image is 3 * 3 * 12
            // = 108 bytes, so the counting pattern never repeats and a misplaced byte would show.
            TestImage img(3, 3, f);
            for (size_t i = 0; i < img.bytes.size(); ++i)
                img.bytes[i] = (uint8_t)i;
            const std::vector<uint8_t> before = img.bytes;
            img.view.FlipImageY();
            const size_t row = img.bytes.size() / 3;
            EXPECT_TRUE(std::equal(img.bytes.begin(), img.bytes.begin() + row, before.begin() + 2 * row)) << f;
            EXPECT_TRUE(std::equal(img.bytes.begin() + row, img.bytes.begin() + 2 * row, before.begin() + row)) << f;
            EXPECT_TRUE(std::equal(img.bytes.begin() + 2 * row, img.bytes.end(), before.begin())) << f;
        }
    }

    TEST(ImageBlitter, BlitAtClipsToTheDestination)
    {
        TestImage src(3, 2, kTexFormatR8), dst(4, 4, kTexFormatR8, 0);
        src.bytes = {1, 2, 3, 4, 5, 6};
        src.view = ImageView(3, 2, 3, kTexFormatR8, src.bytes.data());
        // At x = -1 the first source column is cut off, and at y = 3 the second source row falls
        // below the image. What is left is 2 and 3, at the start of the last row.
        dst.view.BlitImageAt(src.view, -1, 3);
        EXPECT_EQ(dst.Pixel(0, 3), 2u);
        EXPECT_EQ(dst.Pixel(1, 3), 3u);
        EXPECT_EQ(dst.Pixel(2, 3), 0u);
        EXPECT_EQ(dst.Pixel(0, 2), 0u);
        const RectInt r = IntersectRectInt({0, 0, 4, 4}, {-1, 3, 3, 2});
        EXPECT_EQ(r.x, 0);
        EXPECT_EQ(r.y, 3);
        EXPECT_EQ(r.width, 2);
        EXPECT_EQ(r.height, 1);
        // Rectangles that do not meet give a width of 0, not a negative one.
        EXPECT_EQ(IntersectRectInt({0, 0, 4, 4}, {5, 0, 2, 2}).width, 0);
    }

    TEST(ImageView, KeepsPixelsOnlyForAddressableFormats)
    {
        uint8_t bytes[64] = {};
        EXPECT_NE(ImageView(2, 2, 8, kTexFormatABGR32Internal, bytes).GetImageData(), nullptr);
        EXPECT_EQ(ImageView(2, 2, 8, kTexFormatR16, bytes).GetImageData(), nullptr);
        // Grey8 cannot be held in a view, which is why the grey tests call the row functions
        // directly.
        EXPECT_EQ(ImageView(2, 2, 8, kTexFormatGrey8Internal, bytes).GetImageData(), nullptr);
        EXPECT_EQ(ImageView(2, 2, 8, kTexFormatDXT1, bytes).GetImageData(), nullptr);
        // An empty image drops its pixels too, even with a valid format and pointer.
        EXPECT_EQ(ImageView(0, 2, 8, kTexFormatRGBA32, bytes).GetImageData(), nullptr);
        ImageBuffer buffer(3, 2, kTexFormatRGB24);
        EXPECT_EQ(buffer.GetRowBytes(), 9);
        ASSERT_NE(buffer.GetImageData(), nullptr);
        // The pixels take 2 rows of 9 bytes, 18 in total. The spare bytes behind them belong to
        // the buffer, and the last one is read here as zero.
        EXPECT_EQ(buffer.GetImageData()[18 + ImageBuffer::kSpareBytes - 1], 0);
    }
}

}  // namespace image_blitter_tests
