// The processor's YCbCr to RGBA conversion: the fixed-point values, odd widths, chroma
// shared by 2 × 2 blocks, side-by-side and separate alpha, flipped (negative) strides.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Video/Decode/VideoColorConversion.h"

namespace video_color_conversion_tests
{
// Owns the sample buffers of one test picture, all zero at first. Chroma sizes round up, so a 5 x
// 3 picture has 3 x 2 chroma samples. The luma width is separate from the picture width because
// side-by-side alpha doubles it.
struct Planes
{
    int width, height;
    // The order matters: members are initialised as declared, and cr takes its size from cb.
    std::vector<uint8_t> y, cb, cr, alpha;
    Planes(int w, int h, int lumaWidth) : width(w), height(h), y((size_t)lumaWidth * h), cb((size_t)((w + 1) / 2) * ((h + 1) / 2)),
                                           cr(cb.size()), alpha((size_t)w * h)
    {
    }
    // The record points into the vectors, so this object must outlive it and the vectors must not
    // be resized meanwhile. The picture size is not set here; the conversion takes it from the
    // destination image.
    YCbCrConverter Converter(int lumaWidth) const
    {
        YCbCrConverter c;
        c.y = y.data();
        c.cb = cb.data();
        c.cr = cr.data();
        c.yStride.stride = lumaWidth;
        c.cbStride.stride = c.crStride.stride = (width + 1) / 2;
        return c;
    }
};

// Returns the four channels as a vector, so that a test can compare a whole pixel at once.
std::vector<uint8_t> Pixel(const ImageBuffer& image, int x, int y)
{
    const uint8_t* p = image.GetRowPtr(y) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

TEST(VideoColorConversionTest, TheFixedPointValues)
{
    // With neutral chroma of 128 each channel is (74 * y + 102 * 128 - 14240) >> 6. Luma 16 gives
    // 0, 128 gives 8288 >> 6 = 129, 235 gives 253, and 255 gives 276, which is clamped to 255.
    const struct
    {
        uint8_t y, cb, cr;
        std::vector<uint8_t> rgba;
    } cases[] = {
        {16, 128, 128, {0, 0, 0, 255}},
        {128, 128, 128, {129, 129, 129, 255}},
        {235, 128, 128, {253, 253, 253, 255}},
        {255, 128, 128, {255, 255, 255, 255}},
        {81, 90, 240, {253, 0, 0, 255}},
    };
    for (const auto& c : cases)
    {
        Planes planes(2, 2, 2);
        std::fill(planes.y.begin(), planes.y.end(), c.y);
        // A 2 x 2 picture has a single chroma sample, so index 0 covers it all. The check below
        // reads pixel (1, 1), the one farthest from that sample's corner.
        planes.cb[0] = c.cb;
        planes.cr[0] = c.cr;
        YCbCrConverter converter = planes.Converter(2);
        ImageBuffer image(2, 2, kTexFormatRGBA32);
        ConvertYCbCrToRGBA(converter, image);
        EXPECT_EQ(Pixel(image, 1, 1), c.rgba) << (int)c.y << " " << (int)c.cb << " " << (int)c.cr;
        EXPECT_EQ(converter.width, 2) << "the destination's size taken into the record";
    }
}

TEST(VideoColorConversionTest, OddWidthsAndChromaPerTwoByTwoBlock)
{
    Planes planes(5, 3, 5);
    std::fill(planes.y.begin(), planes.y.end(), 128);
    for (size_t i = 0; i < planes.cr.size(); ++i)
    {
        planes.cb[i] = 128;
        // A different value for each of the six samples, 128 to 228, so that reading a neighbour's
        // sample changes the red.
        planes.cr[i] = (uint8_t)(128 + 20 * i);
    }
    YCbCrConverter converter = planes.Converter(5);
    ImageBuffer image(5, 3, kTexFormatRGBA32);
    ConvertYCbCrToRGBA(converter, image);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
        {
            // Three chroma samples per row. Pixel (4, 2) uses sample 1 * 3 + 2 = 5, so cr is 228
            // and red comes to 288, which is clamped to 255.
            const int cr = 128 + 20 * ((y / 2) * 3 + x / 2);
            const int red = (74 * 128 + 102 * cr - 14240) >> 6;
            EXPECT_EQ(Pixel(image, x, y)[0], red > 255 ? 255 : red) << x << "," << y;
        }
}

TEST(VideoColorConversionTest, AlphaBesideTheColourOrInItsOwnPlane)
{
    for (bool separate : {false, true})
    {
        SCOPED_TRACE(separate);
        // Side by side, each luma row holds three colour samples followed by three alpha samples;
        // with a separate plane it holds colour only.
        const int lumaWidth = separate ? 3 : 6;
        Planes planes(3, 2, lumaWidth);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
            {
                planes.y[y * lumaWidth + x] = 128;
                if (separate)
                    planes.alpha[y * 3 + x] = (uint8_t)(10 * (y * 3 + x));
                else
                    planes.y[y * lumaWidth + 3 + x] = (uint8_t)(10 * (y * 3 + x));
            }
        std::fill(planes.cb.begin(), planes.cb.end(), 128);
        std::fill(planes.cr.begin(), planes.cr.end(), 128);
        YCbCrConverter converter = planes.Converter(lumaWidth);
        converter.alphaMode = separate ? kYCbCrSeparateAlpha : kYCbCrSplitAlpha;
        converter.alpha = separate ? planes.alpha.data() : nullptr;
        converter.alphaStride.stride = 3;
        ImageBuffer image(3, 2, kTexFormatRGBA32);
        ConvertYCbCrToRGBA(converter, image);
        // Alpha at (2, 1) is 10 * (1 * 3 + 2) = 50, copied as it is. Put through the luma scaling
        // it would come out as 39.
        EXPECT_EQ(Pixel(image, 2, 1), (std::vector<uint8_t>{129, 129, 129, 50}));
        EXPECT_EQ(Pixel(image, 0, 0)[3], 0);
    }
}

TEST(VideoColorConversionTest, ANegativeStrideWalksThePictureUpwards)
{
    Planes planes(2, 2, 2);
    planes.y = {16, 16, 255, 255};
    planes.cb[0] = planes.cr[0] = 128;
    YCbCrConverter converter = planes.Converter(2);
    // Starts at the last row and steps back two bytes per row, so the 255 row becomes the top of
    // the output and the 16 row the bottom.
    converter.y = planes.y.data() + 2;
    converter.yStride.stride = -2;
    ImageBuffer image(2, 2, kTexFormatRGBA32);
    ConvertYCbCrToRGBA(converter, image);
    EXPECT_EQ(Pixel(image, 0, 0)[0], 255);
    EXPECT_EQ(Pixel(image, 0, 1)[0], 0);
}

// Phase 1: the first luma row has the first chroma row to itself, then rows pair up (a
// picture of odd height read bottom row first); phase 0 pairs from the first row.
TEST(VideoColorConversionTest, TheChromaRowPhaseShiftsWhichRowsShareAChromaRow)
{
    Planes planes(2, 5, 2);
    std::fill(planes.y.begin(), planes.y.end(), 128);
    planes.cb = {128, 128, 128};
    planes.cr = {128, 200, 60};  // grey, red, green-ish: one chroma row each
    ImageBuffer image(2, 5, kTexFormatRGBA32);
    const struct
    {
        // The chroma row for a luma row is (row + phase) / 2. Row 1 uses chroma row 0 in phase 0
        // and chroma row 1 in phase 1.
        uint8_t phase;
        int chromaRows[5];
    } cases[] = {{0, {0, 0, 1, 1, 2}}, {1, {0, 1, 1, 2, 2}}};
    for (const auto& c : cases)
    {
        YCbCrConverter converter = planes.Converter(2);
        converter.chromaRowPhase = c.phase;
        ConvertYCbCrToRGBA(converter, image);
        for (int row = 0; row < 5; ++row)
        {
            // The three cr values give reds of 129, 244 and 21, far enough apart to reveal a wrong
            // chroma row.
            const int red = ((74 * 128 + 102 * planes.cr[c.chromaRows[row]] - 14240) >> 6);
            EXPECT_EQ(Pixel(image, 1, row)[0], red > 255 ? 255 : red) << "phase " << (int)c.phase << ", row " << row;
        }
    }
}
}  // namespace video_color_conversion_tests
