#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "Runtime/GI/Enlighten/GIMetaPassImage.h"

namespace gi_meta_pass_image_tests
{
    using Texels = std::vector<uint8_t>;

    Texels Image(int w, int h) { return Texels(size_t(w) * size_t(h) * 4, 0); }
    uint8_t* At(Texels& t, int w, int x, int y) { return &t[(size_t(y) * w + x) * 4]; }
    void Set(Texels& t, int w, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        uint8_t* p = At(t, w, x, y);
        p[0] = r; p[1] = g; p[2] = b; p[3] = a;
    }

    TEST(GIMetaPassDilation, AnUncoveredTexelTakesItsCoveredNeighbour)
    {
        Texels source = Image(3, 1);
        Set(source, 3, 0, 0, 255, 0, 0, 255);
        Texels destination = Image(3, 1);
        DilateImage(source.data(), destination.data(), 3, 1, nullptr);
        EXPECT_EQ((Texels{255, 0, 0, 255}), Texels(At(destination, 3, 1, 0), At(destination, 3, 1, 0) + 4));
        EXPECT_EQ((Texels{0, 0, 0, 0}), Texels(At(destination, 3, 2, 0), At(destination, 3, 2, 0) + 4)) << "two texels away";
    }

    TEST(GIMetaPassDilation, AverageWeighsByAlphaAndCountsOnlyCoveredNeighbours)
    {
        const uint8_t full[4] = {200, 100, 0, 255};
        const uint8_t half[4] = {0, 100, 200, 51};
        const uint8_t none[4] = {9, 9, 9, 0};
        const uint8_t* neighbours[3] = {full, half, none};
        uint8_t out[4] = {1, 2, 3, 4};
        ASSERT_TRUE(AverageValidNeighbours(neighbours, 3, out));
        // weights 1 and 0.2: red 200/1.2, green 100, blue 40/1.2, alpha 1.2/2.
        EXPECT_EQ(166, out[0]);
        EXPECT_EQ(99, out[1]) << "truncated";
        EXPECT_EQ(33, out[2]);
        EXPECT_EQ(153, out[3]);
        const uint8_t* onlyNone[1] = {none};
        EXPECT_FALSE(AverageValidNeighbours(onlyNone, 1, out));
        EXPECT_EQ(166, out[0]);
    }

    TEST(GIMetaPassDilation, AChartMapKeepsOtherChartsOut)
    {
        Texels source = Image(2, 1);
        Set(source, 2, 0, 0, 255, 0, 0, 255);
        Texels destination = Image(2, 1);
        Set(destination, 2, 1, 0, 7, 7, 7, 0);
        const int32_t charts[2] = {1, 2};
        DilateImage(source.data(), destination.data(), 2, 1, charts);
        EXPECT_EQ((Texels{7, 7, 7, 0}), Texels(At(destination, 2, 1, 0), At(destination, 2, 1, 0) + 4));
    }

    TEST(GIMetaPassDownsample, TwoByTwoBlocksAverageAndOddSizesStayInside)
    {
        Texels image = {0, 0, 0, 255, 1, 0, 0, 255, 2, 0, 0, 255, 3, 0, 0, 255};
        DownsampleImageHalf(image.data(), 2, 2, 2 * 4);
        EXPECT_EQ(1, image[0]);
        EXPECT_EQ(255, image[3]);

        // Exactly sized on the heap, so a read past the end is seen by the sanitizers.
        std::vector<uint8_t>* odd = new std::vector<uint8_t>(3 * 3 * 4, 40);
        DownsampleImageHalf(odd->data(), 3, 3, 3 * 4);
        EXPECT_EQ(40, (*odd)[0]);
        delete odd;
    }

    TEST(GIMetaPassDownsample, DilateAndDownsampleWritesTheReducedImage)
    {
        Texels image = Image(4, 2);
        Set(image, 4, 0, 0, 255, 0, 0, 255);
        Texels out(2 * 1 * 4, 0xEE);
        DilateAndDownsample(image.data(), 4, 2, 1, 1, out.data(), nullptr);
        // One pass reaches the texels next to the red one: the first block is all red, the
        // second is still uncovered.
        EXPECT_EQ((Texels{255, 0, 0, 255, 0, 0, 0, 0}), out);
        Texels twice(2 * 1 * 4, 0xEE);
        DilateAndDownsample(image.data(), 4, 2, 1, 2, twice.data(), nullptr);
        EXPECT_EQ((Texels{255, 0, 0, 255, 127, 0, 0, 127}), twice) << "the second pass covers the left column of the next block";

        Texels plain(4 * 2 * 4, 0xEE);
        DilateAndDownsample(image.data(), 4, 2, 0, 0, plain.data(), nullptr);
        EXPECT_EQ(image, plain);
    }

    TEST(GIMetaPassReorder, MovesTheFirstByteToTheEnd)
    {
        Texels texels = {1, 2, 3, 4, 5, 6, 7, 8};
        ReorderARGBToRGBA(texels.data(), 2);
        EXPECT_EQ((Texels{2, 3, 4, 1, 6, 7, 8, 5}), texels);
    }
}
