/*
 * Checks the image helpers byte by byte: copying compressed blocks between sizes, widening blocks
 * with opaque alpha, repeating borders, unpacking normal maps and computing decode factors. The
 * tests share no state; each builds small inputs, calls a helper and compares with fixed expected
 * values. The block tests fill their destinations with a marker byte first, so a byte left alone
 * can be told from one that was written.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/Image/TextureDataUtilities.h"

namespace texture_data_utilities_tests
{

namespace
{
    TEST(TextureDataUtilities, CopyCompressedImagePadsWithZeros)
    {
        // 6x6 DXT1: 2 block rows of 2 blocks (16 bytes) into 16x16 rows of 4 blocks (32 bytes).
        std::vector<uint8_t> source(32);
        // Starts at 1 so that no source byte is 0 and a zero in the destination can only be
        // padding.
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = (uint8_t)(i + 1);
        std::vector<uint8_t> destination(4 * 32, 0xAA);
        CopyCompressedImage(kTexFormatDXT1, source.data(), 6, 6, destination.data(), 16, 16, true);
        for (int row = 0; row < 2; ++row)
        {
            EXPECT_EQ(memcmp(destination.data() + row * 32, source.data() + row * 16, 16), 0) << row;
            for (int i = 16; i < 32; ++i)
                EXPECT_EQ(destination[row * 32 + i], 0) << row << "," << i;
        }
        // Bytes 64 to 127 are block rows 2 and 3, which have no source rows at all.
        for (int i = 64; i < 128; ++i)
            EXPECT_EQ(destination[i], 0) << i;

        // Without padding only the copied bytes change; ASTC 5x5 of a 5x5 image is one block.
        std::vector<uint8_t> astc(16, 9), into(32, 0xAA);
        // The destination is two blocks wide, so byte 15 ends the copied block and byte 16 starts
        // the untouched one.
        CopyCompressedImage(kTexFormatASTC_RGB_5x5, astc.data(), 5, 5, into.data(), 10, 5, false);
        EXPECT_EQ(into[15], 9);
        EXPECT_EQ(into[16], 0xAA);
    }

    TEST(TextureDataUtilities, WidenBlocksPrefixesOpaqueAlpha)
    {
        std::vector<uint8_t> source(2 * 8);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = (uint8_t)i;
        std::vector<uint8_t> destination(2 * 16 * 2, 0x11);  // destination 8 wide: 2 blocks a row
        WidenBlocksToOpaqueAlpha(source.data(), 4, 8, destination.data(), 8);
        for (int row = 0; row < 2; ++row)
        {
            const uint8_t* block = destination.data() + row * 32;
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(block[i], 0xFF);
            EXPECT_EQ(memcmp(block + 8, source.data() + row * 8, 8), 0);
            EXPECT_EQ(block[16], 0x11);  // the second column is not part of the source
        }
    }

    TEST(TextureDataUtilities, PadImageBorderRepeatsTheLastColumnAndRow)
    {
        uint8_t pixels[16];
        for (int i = 0; i < 16; ++i)
            pixels[i] = (uint8_t)(i + 1);
        ImageView image(4, 4, 4, kTexFormatAlpha8, pixels);
        PadImageBorder(image, 3, 2);
        // The valid area is 3 x 2. Column 3 takes the value of column 2 (4 becomes 3, 8 becomes
        // 7), then rows 2 and 3 repeat the already widened row 1.
        const uint8_t expected[16] = {1, 2, 3, 3, 5, 6, 7, 7, 5, 6, 7, 7, 5, 6, 7, 7};
        EXPECT_EQ(memcmp(pixels, expected, 16), 0);
    }

    TEST(TextureDataUtilities, UnpackNormalMap)
    {
        uint8_t pixels[12] = {0, 128, 0, 128, 9, 255, 9, 255, 0, 128, 0, 255};
        UnpackNormalMapImage(ImageView(3, 1, 12, kTexFormatRGBA32, pixels));
        // X comes from alpha and y from green; the 9s in red and blue must have no effect. Pixel 0
        // has z just under 1, which gives 254 because the result is truncated. In the other two x
        // and y alone exceed unit length, and blue is 0.
        const uint8_t expected[12] = {128, 128, 254, 255, 255, 255, 0, 255, 255, 128, 0, 255};
        EXPECT_EQ(memcmp(pixels, expected, 12), 0);
    }

    TEST(TextureDataUtilities, DecodeValues)
    {
        struct Case
        {
            int encoding, colorSpace;
            Vector4f expected;
        };
        // In colour space 1 the scales are powers of 2.2: 5 gives 34.493244 and 2 gives 4.5947938.
        const Case cases[] = {
            {2, 1, Vector4f(34.493244f, 2.2f, 0, 1)}, {1, 1, Vector4f(4.5947938f, 1, 0, 0)}, {9, 0, Vector4f(1, 1, 0, 0)},
            {7, 0, Vector4f(2, 1, 0, 0)},            {5, 0, Vector4f(5, 1, 0, 1)},          {4, 1, Vector4f(2, 1, -1, 0)},
        };
        for (const Case& c : cases)
        {
            const Vector4f v = GetTextureDecodeValues(c.encoding, c.colorSpace);
            EXPECT_FLOAT_EQ(v.x, c.expected.x) << c.encoding << "," << c.colorSpace;
            EXPECT_FLOAT_EQ(v.y, c.expected.y);
            EXPECT_FLOAT_EQ(v.z, c.expected.z);
            EXPECT_FLOAT_EQ(v.w, c.expected.w);
        }
        // With intensity: gamma intensities are linearised where the encoding asks.
        const Vector4f plain = GetTextureDecodeValuesWithIntensity(0, 0, true, 0.5f);
        // 0.21404114 is 0.5 taken from the sRGB curve to linear.
        EXPECT_NEAR(plain.x, 0.21404114f, 1e-6f);
        const Vector4f doubled = GetTextureDecodeValuesWithIntensity(1, 1, false, 1.0f);
        EXPECT_NEAR(doubled.x, 4.5947938f, 1e-5f);
        const Vector4f rgbm = GetTextureDecodeValuesWithIntensity(2, 1, false, 1.0f);
        EXPECT_NEAR(rgbm.x, 34.493244f, 1e-4f);
        EXPECT_EQ(rgbm.y, 2.2f);
        // The intensity multiplies the scale directly here: 5 * 0.5 = 2.5.
        const Vector4f rgbmGamma = GetTextureDecodeValuesWithIntensity(5, 0, false, 0.5f);
        EXPECT_EQ(rgbmGamma.x, 2.5f);
    }
}

}  // namespace texture_data_utilities_tests
