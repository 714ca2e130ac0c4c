/*
 * Checks the layers that image work is built on: views over foreign memory, buffers that own their
 * pixels, conversion of single pixels between formats, and resampling. Views and buffers are
 * tested through pointers, sizes and row strides, which show when memory is shared, kept or
 * refused. Pixel reads and writes are compared with values worked out from the bit layout. A
 * resizing blit picks a work format, resamples in it and then converts, so the later tests check
 * that choice first and then compare whole images with stb_image_resize or with a plain reference
 * resampler written here. Fixed seeds keep the random images the same on each run.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Textures/Image/ImagePixels.h"
#include "Runtime/Textures/Image/ImageResample.h"
#include "Runtime/Textures/Image/ImageView.h"

#include <stb/stb_image_resize.h>

namespace image_view_tests
{

namespace
{
    using threads_test::LogCapture;

    TEST(ImageView, InvalidShapesHaveNoPixels)
    {
        uint8_t bytes[64] = {};
        struct Case
        {
            int w, h;
            TextureFormat f;
        };
        // Block-compressed formats, the empty format and sides of zero or less must all be
        // refused. The view is handed valid memory and must still report null, so callers can test
        // the pixel pointer alone.
        const Case cases[] = {{4, 4, kTexFormatDXT1}, {4, 4, kTexFormatNone}, {0, 4, kTexFormatRGBA32},
                              {4, 0, kTexFormatRGBA32}, {-1, 4, kTexFormatRGBA32}, {4, 4, kTexFormatETC2_RGB}};
        for (const Case& c : cases)
        {
            ImageView view(c.w, c.h, 16, c.f, bytes);
            EXPECT_EQ(view.GetImageData(), nullptr) << c.f;
            EXPECT_FALSE(view.IsValid());
            ImageBuffer buffer(c.w, c.h, c.f);
            EXPECT_EQ(buffer.GetImageData(), nullptr) << c.f;
        }
        EXPECT_TRUE(ImageView(4, 4, 16, kTexFormatRGBA32, bytes).IsValid());
    }

    TEST(ImageView, SubImageClampsToTheParent)
    {
        std::vector<uint8_t> bytes(8 * 8 * 4);
        ImageView view(8, 8, 32, kTexFormatRGBA32, bytes.data());
        // The origin is clamped first and the size afterwards: x = -5 becomes 0, and the width of
        // 10 is then cut to 8. Intersecting the rectangles would have given a width of 5. The
        // height is what remains below row 2, 8 - 2 = 6.
        ImageView sub = view.GetSubImage(-5, 2, 10, 100);
        EXPECT_EQ(sub.GetWidth(), 8);
        EXPECT_EQ(sub.GetHeight(), 6);
        // A sub-image keeps the parent's stride, because it points into the same memory.
        EXPECT_EQ(sub.GetRowBytes(), 32);
        EXPECT_EQ(sub.GetImageData(), bytes.data() + 2 * 32);

        ImageView inner = view.GetSubImage(3, 5, 2, 2);
        EXPECT_EQ(inner.GetImageData(), bytes.data() + 5 * 32 + 3 * 4);
        EXPECT_EQ(inner.GetWidth(), 2);

        // x = 8 is one past the last column and leaves nothing. A zero width, or a parent without
        // pixels, gives an empty view too.
        EXPECT_TRUE(view.GetSubImage(8, 0, 4, 4).IsEmpty());
        EXPECT_TRUE(view.GetSubImage(2, 2, 0, 4).IsEmpty());
        ImageView empty;
        EXPECT_TRUE(empty.GetSubImage(0, 0, 2, 2).IsEmpty());
    }

    TEST(ImageBuffer, ReformatKeepsALargeEnoughAllocation)
    {
        ImageBuffer buffer(8, 8, kTexFormatRGBA32);
        uint8_t* first = buffer.GetImageData();
        ASSERT_NE(first, nullptr);
        // The new shape needs 64 bytes and 256 are there, so the pointer stays while the row
        // stride shrinks from 32 to 16.
        buffer.Reformat(4, 4, kTexFormatRGBA32, false);
        EXPECT_EQ(buffer.GetImageData(), first);
        EXPECT_EQ(buffer.GetRowBytes(), 16);
        // The spare bytes follow the new, smaller image at offset 64, inside what used to be
        // pixels, so they have to be cleared again when the allocation is kept.
        for (int i = 0; i < ImageBuffer::kSpareBytes; ++i)
            EXPECT_EQ(buffer.GetImageData()[64 + i], 0);
        buffer.Reformat(4, 4, kTexFormatRGBA32, true);  // exact: 64 bytes is not 256
        EXPECT_NE(buffer.GetImageData(), nullptr);
        buffer.Reformat(4, 4, kTexFormatDXT5, false);
        EXPECT_EQ(buffer.GetImageData(), nullptr);
        // A refused format leaves the buffer without pixels but still usable: the next valid shape
        // gets memory again.
        buffer.Reformat(2, 1, kTexFormatRGB24, false);
        EXPECT_NE(buffer.GetImageData(), nullptr);
    }

    TEST(ImageBuffer, AssignAndConvertCopyPixels)
    {
        const uint8_t rgba[8] = {10, 20, 30, 40, 50, 60, 70, 80};
        // The view takes a mutable pointer, hence the cast; this test just reads through it.
        ImageView source(2, 1, 8, kTexFormatRGBA32, const_cast<uint8_t*>(rgba));
        ImageBuffer buffer;
        buffer.Assign(source);
        ASSERT_EQ(buffer.GetWidth(), 2);
        EXPECT_EQ(memcmp(buffer.GetImageData(), rgba, 8), 0);
        // Source and destination are the same pixels here, so the assignment must not release or
        // overwrite them before they are copied.
        buffer.Assign(buffer);  // itself: unchanged
        EXPECT_EQ(memcmp(buffer.GetImageData(), rgba, 8), 0);

        // The buffer is both source and result, so the old pixels must last until the conversion
        // has read them. Alpha moves to the front: 10, 20, 30, 40 becomes 40, 10, 20, 30.
        buffer.Convert(2, 1, kTexFormatARGB32, 0);
        EXPECT_EQ(buffer.GetFormat(), kTexFormatARGB32);
        const uint8_t argb[8] = {40, 10, 20, 30, 80, 50, 60, 70};
        EXPECT_EQ(memcmp(buffer.GetImageData(), argb, 8), 0);

        uint8_t* before = buffer.GetImageData();
        // Size and format already match, so the pixels must not be reallocated.
        buffer.ConvertIfNeeded(2, 1, kTexFormatARGB32, 0);
        EXPECT_EQ(buffer.GetImageData(), before);
        buffer.ConvertIfNeeded(4, 2, kTexFormatARGB32, 1);
        EXPECT_EQ(buffer.GetWidth(), 4);
        // The enlarged image still begins with the alpha of the first source pixel.
        EXPECT_EQ(buffer.GetImageData()[0], 40);
    }

    TEST(ReadPixel, FloatAndPackedLayouts)
    {
        // In memory order alpha comes first, so the colour read back has a = 0.25 and r = 0.5.
        // Writing it again must restore the same 16 bytes.
        const float argb[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        ColorRGBAFloat c;
        ASSERT_TRUE(ReadPixelFloat(reinterpret_cast<const uint8_t*>(argb), kTexFormatARGBFloat, c));
        EXPECT_EQ(c, ColorRGBAFloat(0.5f, 0.75f, 1.0f, 0.25f));
        float back[4] = {};
        ASSERT_TRUE(WritePixelFloat(reinterpret_cast<uint8_t*>(back), c, kTexFormatARGBFloat));
        EXPECT_EQ(memcmp(back, argb, 16), 0);

        struct Case
        {
            TextureFormat format;
            uint16_t word;
            ColorRGBA32 expected;
        };
        // Short channels widen by repeating their top bits at the bottom, so full scale reaches
        // 255. In 0x8410 red is 16, giving 128 + 4 = 132, and green is 32, giving 128 + 2 = 130. A
        // 4 bit channel is doubled: 0x1 becomes 0x11. Formats without alpha read as opaque.
        const Case cases[] = {
            {kTexFormatRGB565, 0xFFFF, ColorRGBA32(255, 255, 255, 255)},
            {kTexFormatRGB565, 0x0000, ColorRGBA32(0, 0, 0, 255)},
            {kTexFormatRGB565, 0x8410, ColorRGBA32(132, 130, 132, 255)},  // top bit of each channel
            {kTexFormatARGB4444, 0x1234, ColorRGBA32(0x22, 0x33, 0x44, 0x11)},
            {kTexFormatRGBA4444, 0x1234, ColorRGBA32(0x11, 0x22, 0x33, 0x44)},
        };
        for (const Case& k : cases)
        {
            ColorRGBA32 out;
            ASSERT_TRUE(ReadPixelRGBA32(reinterpret_cast<const uint8_t*>(&k.word), k.format, out));
            EXPECT_EQ(out, k.expected) << k.format << " " << k.word;
            // Narrowing the widened colour has to give back the original word, so a read followed
            // by a write loses nothing.
            uint16_t word = 0;
            ASSERT_TRUE(WritePixelRGBA32(reinterpret_cast<uint8_t*>(&word), out, k.format));
            EXPECT_EQ(word, k.word) << k.format;
        }

        const uint8_t bytes[4] = {1, 2, 3, 4};
        // The same four bytes are read in each layout. Channels the format lacks come back as 255,
        // so Alpha8 reads as white with alpha 1.
        const struct
        {
            TextureFormat format;
            ColorRGBA32 expected;
        } byteCases[] = {{kTexFormatAlpha8, ColorRGBA32(255, 255, 255, 1)}, {kTexFormatRGB24, ColorRGBA32(1, 2, 3, 255)},
                         {kTexFormatBGR24, ColorRGBA32(3, 2, 1, 255)},     {kTexFormatARGB32, ColorRGBA32(2, 3, 4, 1)},
                         {kTexFormatBGRA32, ColorRGBA32(3, 2, 1, 4)},      {kTexFormatRGBA32, ColorRGBA32(1, 2, 3, 4)}};
        for (const auto& k : byteCases)
        {
            ColorRGBA32 out;
            ASSERT_TRUE(ReadPixelRGBA32(bytes, k.format, out));
            EXPECT_EQ(out, k.expected) << k.format;
        }
    }

    TEST(ReadPixel, HalvesWidenExactlyAndWritesTruncate)
    {
        // These sit at the edges of the half format: the smallest and the largest subnormal, one,
        // the largest finite value, both infinities and a negative subnormal.
        const uint16_t halves[] = {0x0001, 0x03FF, 0x3C00, 0x7BFF, 0x7C00, 0xFC00, 0x8001};
        for (uint16_t h : halves)
        {
            const uint16_t pixel[4] = {h, h, h, h};
            ColorRGBAFloat c;
            ASSERT_TRUE(ReadPixelFloat(reinterpret_cast<const uint8_t*>(pixel), kTexFormatRGBAHalf, c));
            // Bits are compared instead of values, so a lost sign or a slightly different
            // subnormal is noticed.
            EXPECT_EQ(__builtin_bit_cast(uint32_t, c.r), __builtin_bit_cast(uint32_t, HalfToFloatTableFree(h))) << h;
        }
        // NaN never equals itself, so it is tested with isnan apart from the others. The green
        // channel, absent in this format, reads as 1.
        const uint16_t nan = 0x7E01;
        ColorRGBAFloat c;
        ASSERT_TRUE(ReadPixelFloat(reinterpret_cast<const uint8_t*>(&nan), kTexFormatRHalf, c));
        EXPECT_TRUE(isnan(c.r));
        EXPECT_EQ(c.g, 1.0f);

        struct Case
        {
            float value;
            uint16_t half;
        };
        // 1.0e-8 lies below the smallest half, about 6.0e-8, and becomes 0. 70000 exceeds the
        // largest, 65504, and becomes infinity. 1.0009765 is just short of the step after one,
        // 1.0009765625, so truncation gives 0x3C00 where rounding would give 0x3C01.
        const Case writes[] = {{1.0e-8f, 0x0000}, {70000.0f, 0x7C00}, {1.0f, 0x3C00}, {1.0009765f, 0x3C00}, {-2.0f, 0xC000}};
        for (const Case& w : writes)
        {
            // The starting value matches none of the expected results, so a write that did nothing
            // fails.
            uint16_t out = 0xABCD;
            ASSERT_TRUE(WritePixelFloat(reinterpret_cast<uint8_t*>(&out), ColorRGBAFloat(w.value, 0, 0, 0), kTexFormatRHalf));
            EXPECT_EQ(out, w.half) << w.value;
        }
    }

    TEST(ReadPixel, UnsupportedFormatsReportAndLeaveTheOutput)
    {
        LogCapture log;
        const uint8_t pixel[4] = {1, 2, 3, 4};
        // A failed read must leave the caller's colour as it was, so both outputs start with
        // recognisable values.
        ColorRGBA32 out32(9, 9, 9, 9);
        EXPECT_FALSE(ReadPixelRGBA32(pixel, kTexFormatR16, out32));
        EXPECT_EQ(out32, ColorRGBA32(9, 9, 9, 9));
        ColorRGBAFloat outFloat(7, 7, 7, 7);
        EXPECT_FALSE(ReadPixelFloat(pixel, kTexFormatR8, outFloat));
        EXPECT_EQ(outFloat, ColorRGBAFloat(7, 7, 7, 7));
        EXPECT_TRUE(log.Contains(kUnsupportedReadFormatMessage));

        // Filled with 5 so that a partial write by either refused format would show in the first
        // or last byte.
        uint8_t target[4] = {5, 5, 5, 5};
        EXPECT_FALSE(WritePixelRGBA32(target, ColorRGBA32(1, 2, 3, 4), kTexFormatRG16));
        EXPECT_FALSE(WritePixelFloat(target, ColorRGBAFloat(1, 2, 3, 4), kTexFormatYUY2));
        EXPECT_EQ(target[0], 5);
        EXPECT_EQ(target[3], 5);
        EXPECT_TRUE(log.Contains(kUnsupportedWriteFormatMessage));
    }

    TEST(WritePixel, FloatChannelsRoundAndClamp)
    {
        uint16_t word = 0;
        ASSERT_TRUE(WritePixelFloat(reinterpret_cast<uint8_t*>(&word), ColorRGBAFloat(2.0f, 0.5f, -1.0f, 1.0f), kTexFormatRGB565));
        // Red 2.0 clamps to 31 and blue -1.0 to 0, so the word is 0xFC00.
        EXPECT_EQ(word, (31u << 11) | (32u << 5));  // 0.5 * 63 + 0.5 = 32
        uint8_t rgba[4];
        ASSERT_TRUE(WritePixelFloat(rgba, ColorRGBAFloat(0.5f, 1.0f, 0.0f, 0.2f), kTexFormatBGRA32));
        // Blue is stored first: 0, then green 255, then red 0.5 * 255 + 0.5 = 128, then alpha 0.2
        // * 255 = 51.
        EXPECT_EQ(rgba[0], 0);
        EXPECT_EQ(rgba[1], 255);
        EXPECT_EQ(rgba[2], 128);
        EXPECT_EQ(rgba[3], 51);
    }

    // [SECTION] mode 3

    std::vector<uint8_t> Noise(size_t n, uint32_t seed)
    {
        std::mt19937 rng(seed);
        std::vector<uint8_t> v(n);
        for (uint8_t& b : v)
            b = (uint8_t)rng();
        return v;
    }

    TEST(ImageResample, IntermediateFormatChoice)
    {
        struct Case
        {
            TextureFormat source, destination, work;
        };
        // Packed 16 bit formats are never the work format; a byte format stands in for them. It
        // needs alpha if the source has it, even when the destination drops it, as with ARGB4444
        // to RGB565. None means there is no format to resample in, and the half image test below
        // shows that the blit then writes nothing.
        const Case cases[] = {
            {kTexFormatRGBA32, kTexFormatRGB24, kTexFormatRGBA32},
            {kTexFormatRGB565, kTexFormatRGB24, kTexFormatRGB24},        // destination: no alpha lost
            {kTexFormatRGBA4444, kTexFormatRGB24, kTexFormatRGBA32},     // destination would lose alpha
            {kTexFormatARGB4444, kTexFormatRGB565, kTexFormatARGB32},
            {kTexFormatRGB565, kTexFormatRGB565, kTexFormatRGB24},
            {kTexFormatRHalf, kTexFormatRHalf, kTexFormatNone},
            {kTexFormatRGBAHalf, kTexFormatRGBAFloat, kTexFormatRGBAFloat},
            {kTexFormatAlpha8, kTexFormatAlpha8, kTexFormatAlpha8},
        };
        for (const Case& c : cases)
            EXPECT_EQ(ChooseResampleFormat(c.source, c.destination), c.work) << c.source << " -> " << c.destination;
    }

    TEST(ImageResample, ByteImagesMatchTheLibraryThenConvert)
    {
        std::vector<uint8_t> src = Noise(256 * 256 * 4, 1);
        ImageView source(256, 256, 1024, kTexFormatRGBA32, src.data());
        std::vector<uint8_t> dst(64 * 64 * 3, 0xEE);
        ImageView destination(64, 64, 192, kTexFormatRGB24, dst.data());
        destination.BlitImage(source, 3);

        // The reference has four channels because the work format for RGBA32 to RGB24 is RGBA32;
        // alpha is dropped in the conversion afterwards.
        std::vector<uint8_t> expected(64 * 64 * 4);
        // The premultiplied flag stops the library from weighting colours by alpha. Without it the
        // noise in the alpha channel would change the expected colours.
        ASSERT_TRUE(stbir_resize(src.data(), 256, 256, 1024, expected.data(), 64, 64, 256, STBIR_TYPE_UINT8, 4, 3,
                                 STBIR_FLAG_ALPHA_PREMULTIPLIED, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, STBIR_FILTER_MITCHELL,
                                 STBIR_FILTER_MITCHELL, STBIR_COLORSPACE_LINEAR, nullptr));
        for (int i = 0; i < 64 * 64; ++i)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(dst[i * 3 + c], expected[i * 4 + c]) << i;

        // Alpha8 resamples one channel.
        std::vector<uint8_t> a = Noise(16 * 16, 2), aOut(8 * 8), aRef(8 * 8);
        ImageView(8, 8, 8, kTexFormatAlpha8, aOut.data()).BlitImage(ImageView(16, 16, 16, kTexFormatAlpha8, a.data()), 3);
        stbir_resize(a.data(), 16, 16, 16, aRef.data(), 8, 8, 8, STBIR_TYPE_UINT8, 1, 0, STBIR_FLAG_ALPHA_PREMULTIPLIED,
                     STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, STBIR_FILTER_MITCHELL, STBIR_FILTER_MITCHELL,
                     STBIR_COLORSPACE_LINEAR, nullptr);
        EXPECT_EQ(aOut, aRef);
    }

    TEST(ImageResample, HalvesWriteNothingAndEqualSizesOnlyConvert)
    {
        // The source is all ones, so any resampled value would replace the 0x1234 pattern in the
        // destination.
        std::vector<uint16_t> src(16 * 16, 0x3C00), dst(8 * 8, 0x1234);
        ImageView(8, 8, 16, kTexFormatRHalf, dst.data()).BlitImage(ImageView(16, 16, 32, kTexFormatRHalf, src.data()), 3);
        for (uint16_t h : dst)
            ASSERT_EQ(h, 0x1234);

        const uint8_t rgba[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        uint8_t bgr[6] = {};
        // The sizes match, so no filter runs even though a filtering mode is passed: channels are
        // reordered and alpha is dropped, byte for byte.
        ImageView(2, 1, 6, kTexFormatBGR24, bgr).BlitImage(ImageView(2, 1, 8, kTexFormatRGBA32, const_cast<uint8_t*>(rgba)), 3);
        const uint8_t expected[6] = {3, 2, 1, 7, 6, 5};
        EXPECT_EQ(memcmp(bgr, expected, 6), 0);
    }

    // The resample written out: for each output pixel, clamped taps over the kernel's
    // support (widened by the shrink factor), weights normalised.
    std::vector<float> ReferenceResample(const std::vector<float>& src, int sw, int sh, int dw, int dh, int channels,
                                         float (*kernelX)(float), float (*kernelY)(float))
    {
        // Builds the source pixels and weights for output pixel j along one axis. Shrinking 37 to
        // 12 at j = 0 gives s = 0.324, a centre of 0.5 / s = 1.54 and a radius of 2 / s = 6.17
        // source pixels. When growing, the radius stays 2.
        auto axis = [&](int in, int out, int j, std::vector<std::pair<int, float>>& taps, float (*kernel)(float)) {
            const double s = (double)out / in;
            const double center = (j + 0.5) / s;
            const double radius = s < 1 ? 2 / s : 2;
            double total = 0;
            taps.clear();
            // The range reaches one pixel further on both sides so that rounding cannot cut off a
            // tap; extra ones get weight 0 and are skipped.
            for (int i = (int)floor(center - radius) - 1; i <= (int)ceil(center + radius) + 1; ++i)
            {
                // When shrinking, the distance is scaled down by s, so the widened range still
                // maps onto the kernel's -2 to 2.
                const double d = (i + 0.5 - center) * (s < 1 ? s : 1);
                const float w = kernel((float)d);
                if (w == 0)
                    continue;
                // Pixels outside the image use the nearest edge pixel. The same index may then
                // appear several times, each entry adding its own weight.
                taps.push_back({i < 0 ? 0 : (i >= in ? in - 1 : i), w});
                total += w;
            }
            // Dividing by the sum makes the weights add up to 1, so a flat image keeps its value
            // at the borders as well.
            for (auto& t : taps)
                t.second = (float)(t.second / total);
        };
        std::vector<float> out((size_t)dw * dh * channels);
        std::vector<std::pair<int, float>> tx, ty;
        for (int y = 0; y < dh; ++y)
        {
            axis(sh, dh, y, ty, kernelY);
            for (int x = 0; x < dw; ++x)
            {
                axis(sw, dw, x, tx, kernelX);
                for (int c = 0; c < channels; ++c)
                {
                    double sum = 0;
                    // The two axes are independent, so a tap's weight is the product of its row
                    // and column weights. The sum runs in double to keep the reference more
                    // precise than the float results it judges.
                    for (auto& vy : ty)
                        for (auto& vx : tx)
                            sum += (double)vy.second * vx.second * src[((size_t)vy.first * sw + vx.first) * channels + c];
                    out[((size_t)y * dw + x) * channels + c] = (float)sum;
                }
            }
        }
        return out;
    }

    // The Mitchell kernel raised until it has no negative part. Plain Mitchell dips to about
    // -0.036 near x = 1.43; adding 2/27 lifts that above zero. The lift adds 4 * 2/27 to the area
    // over -2 to 2, making it 35/27, and the factor 27/35 brings it back to 1. The peak at x = 0
    // is 26/35.
    float NonNegativeMitchell(float x)
    {
        x = fabsf(x);
        if (x >= 2)
            return 0;
        const float m = x < 1 ? (21 * x * x * x - 36 * x * x + 16) / 18 : (-7 * x * x * x + 36 * x * x - 60 * x + 32) / 18;
        return (m + 2.0f / 27.0f) * 27.0f / 35.0f;
    }
    // The cubic B-spline, which is never negative. Both branches give 1/6 at x = 1 and the outer
    // one falls smoothly to 0 at x = 2, so there is no step at the edge.
    float BSpline(float x)
    {
        x = fabsf(x);
        return x < 1 ? 2.0f / 3 - x * x + 0.5f * x * x * x : (x < 2 ? (2 - x) * (2 - x) * (2 - x) / 6 : 0);
    }

    TEST(ImageResample, FloatShrinkUsesTheNonNegativeKernel)
    {
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> dist(0.0f, 4.0f);
        // Odd source and even destination sides: no tap lands exactly on the kernel's edge
        // at |x| = 2, where it drops from 2/35 to 0 and rounding would decide.
        const int sw = 37, sh = 29, dw = 12, dh = 8;
        // A tap would lie on the edge if (2i + 1) * out equalled (2j + 1 + 4) * in or (2j + 1 - 4)
        // * in. With out = 12 or 8 the left side is even, with in = 37 or 29 the right side is
        // odd, so they never meet.
        std::vector<float> src((size_t)sw * sh * 4);
        for (float& f : src)
            f = dist(rng);
        // A hard edge: the plain Mitchell kernel would ring below zero here.
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw / 2; ++x)
                for (int c = 0; c < 4; ++c)
                    src[((size_t)y * sw + x) * 4 + c] = 0.0f;
        // A negative start value makes an output pixel that was never written fail both checks
        // below.
        std::vector<float> dst((size_t)dw * dh * 4, -9.0f);
        ImageView(dw, dh, dw * 16, kTexFormatRGBAFloat, dst.data())
            .BlitImage(ImageView(sw, sh, sw * 16, kTexFormatRGBAFloat, src.data()), 3);
        const std::vector<float> expected = ReferenceResample(src, sw, sh, dw, dh, 4, NonNegativeMitchell, NonNegativeMitchell);
        for (size_t i = 0; i < dst.size(); ++i)
        {
            // The tolerance grows with the expected value, since float rounding error does too.
            ASSERT_NEAR(dst[i], expected[i], 1e-5f * (1.0f + fabsf(expected[i]))) << i;
            ASSERT_GE(dst[i], 0.0f) << i;
        }

        // Shrinking one axis and growing the other mixes the kernels.
        std::vector<float> mixed((size_t)60 * dh * 4);
        // The width grows from 37 to 60 and the height shrinks from 29 to 8, so the kernel has to
        // be chosen per axis: the B-spline across, the raised Mitchell down.
        ImageView(60, dh, 60 * 16, kTexFormatRGBAFloat, mixed.data())
            .BlitImage(ImageView(sw, sh, sw * 16, kTexFormatRGBAFloat, src.data()), 3);
        const std::vector<float> both = ReferenceResample(src, sw, sh, 60, dh, 4, BSpline, NonNegativeMitchell);
        for (size_t i = 0; i < mixed.size(); ++i)
            ASSERT_NEAR(mixed[i], both[i], 1e-5f * (1.0f + fabsf(both[i]))) << i;
    }

    TEST(ImageResample, OurResamplerAgreesWithTheLibraryOnItsOwnKernel)
    {
        const int sw = 50, sh = 40;
        std::vector<uint8_t> bytes = Noise((size_t)sw * sh * 3, 4);
        std::vector<float> floats(bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i)
            floats[i] = bytes[i] / 255.0f;
        // The sizes cover shrinking both axes, an unchanged width with a smaller height, growing
        // both, and shrinking one while growing the other. An unchanged side counts as not
        // shrinking and takes the B-spline.
        const struct
        {
            int dw, dh;
        } sizes[] = {{17, 13}, {50, 9}, {120, 90}, {23, 77}};
        for (const auto& s : sizes)
        {
            const bool shrinkX = s.dw < sw, shrinkY = s.dh < sh;
            std::vector<uint8_t> expected((size_t)s.dw * s.dh * 3);
            // Three channels with an alpha index of -1 mean there is no alpha channel. This
            // comparison uses the plain Mitchell kernel, which the library offers, and not the
            // raised one.
            ASSERT_TRUE(stbir_resize(bytes.data(), sw, sh, sw * 3, expected.data(), s.dw, s.dh, s.dw * 3, STBIR_TYPE_UINT8, 3,
                                     -1, STBIR_FLAG_ALPHA_PREMULTIPLIED, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP,
                                     shrinkX ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE,
                                     shrinkY ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE,
                                     STBIR_COLORSPACE_LINEAR, nullptr));
            std::vector<float> ours((size_t)s.dw * s.dh * 3);
            // Strides are in bytes: three floats per pixel make 12.
            ASSERT_TRUE(ResampleFloatPixels(floats.data(), sw, sh, sw * 12, ours.data(), s.dw, s.dh, s.dw * 12, 3,
                                            shrinkX ? kResampleMitchell : kResampleCubicBSpline,
                                            shrinkY ? kResampleMitchell : kResampleCubicBSpline));
            for (size_t i = 0; i < ours.size(); ++i)
            {
                // Plain Mitchell can overshoot 0 and 1 at sharp changes. The library's byte output
                // is already limited to that range, so the float result is clamped before
                // comparing, and one byte step is allowed for rounding.
                const float v = ours[i] < 0 ? 0 : (ours[i] > 1 ? 1 : ours[i]);
                ASSERT_NEAR(v * 255.0f, (float)expected[i], 1.0f) << s.dw << "x" << s.dh << " at " << i;
            }
        }
    }
}

}  // namespace image_view_tests
