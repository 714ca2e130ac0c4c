/*
 * Checks the byte-exact results of the meta pass image helpers on RGBA buffers held as flat byte
 * vectors. Small cases worked out by hand come first; then Reference, a plain reimplementation,
 * runs the same dilations and halvings as DilateAndDownsample on pseudo-random images and the
 * outputs are compared byte by byte. A texel counts as covered when its alpha is nonzero, so
 * buffers from Image start out uncovered. Averages truncate instead of rounding, and both sides
 * have to agree on that.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "Runtime/GI/Enlighten/GIMetaPassImage.h"

namespace gi_meta_pass_image_tests
{
    using Texels = std::vector<uint8_t>;

    Texels Image(int w, int h) { return Texels(size_t(w) * size_t(h) * 4, 0); }
    // Texels lie row by row, four bytes each: with w = 3, texel (1, 0) starts at byte 4.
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
        // Alpha 0 keeps this one out of the count as well as the sums: if counted, alpha would
        // come out as 1.2/3, or 102, instead of 153.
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
        // A failed average leaves out as it was, so the earlier 166 is still there.
        EXPECT_EQ(166, out[0]);
    }

    TEST(GIMetaPassDilation, AChartMapKeepsOtherChartsOut)
    {
        Texels source = Image(2, 1);
        Set(source, 2, 0, 0, 255, 0, 0, 255);
        Texels destination = Image(2, 1);
        // The 7s let an untouched texel be told from one overwritten with zeros.
        Set(destination, 2, 1, 0, 7, 7, 7, 0);
        const int32_t charts[2] = {1, 2};
        DilateImage(source.data(), destination.data(), 2, 1, charts);
        EXPECT_EQ((Texels{7, 7, 7, 0}), Texels(At(destination, 2, 1, 0), At(destination, 2, 1, 0) + 4));
    }

    TEST(GIMetaPassDownsample, TwoByTwoBlocksAverageAndOddSizesStayInside)
    {
        // The reds sum to 6, and 6/4 truncates to 1 where rounding would give 2.
        Texels image = {0, 0, 0, 255, 1, 0, 0, 255, 2, 0, 0, 255, 3, 0, 0, 255};
        DownsampleImageHalf(image.data(), 2, 2, 2 * 4);
        EXPECT_EQ(1, image[0]);
        EXPECT_EQ(255, image[3]);

        // Exactly sized on the heap, so a read past the end is seen by the sanitizers.
        std::vector<uint8_t>* odd = new std::vector<uint8_t>(3 * 3 * 4, 40);
        // A 3x3 image halves to 1x1, taken from the top-left 2x2 block; the last row and column
        // are dropped.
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
        // After two passes the second block is red in its left column alone, so red and alpha are
        // both (255 + 0 + 255 + 0) / 4 = 127.
        DilateAndDownsample(image.data(), 4, 2, 1, 2, twice.data(), nullptr);
        EXPECT_EQ((Texels{255, 0, 0, 255, 127, 0, 0, 127}), twice) << "the second pass covers the left column of the next block";

        Texels plain(4 * 2 * 4, 0xEE);
        DilateAndDownsample(image.data(), 4, 2, 0, 0, plain.data(), nullptr);
        EXPECT_EQ(image, plain);
    }

    // The post-processing written out plainly: two zeroed buffers, the image copied into the
    // first, dilation passes swapping them (a texel without covered neighbours keeps what its
    // destination held), then halvings in place.
    void ReferenceDilate(const Texels& source, Texels& destination, int w, int h, const std::vector<int32_t>* charts)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const size_t i = size_t(y) * w + x;
                if (source[i * 4 + 3] != 0)
                {
                    memcpy(&destination[i * 4], &source[i * 4], 4);
                    continue;
                }
                float sums[3] = {0, 0, 0}, weight = 0, valid = 0;
                for (int ny = y - 1; ny <= y + 1; ++ny)
                    for (int nx = x - 1; nx <= x + 1; ++nx)
                    {
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                            continue;
                        const size_t n = size_t(ny) * w + nx;
                        // The loops also visit the texel itself, but its alpha is 0 here, so the
                        // coverage check drops it.
                        if ((charts && (*charts)[n] != (*charts)[i]) || source[n * 4 + 3] == 0)
                            continue;
                        const float a = source[n * 4 + 3] / 255.0f;
                        for (int c = 0; c < 3; ++c)
                            sums[c] += a * (source[n * 4 + c] / 255.0f);
                        weight += a;
                        valid += 1.0f;
                    }
                // Skipping leaves the destination's old bytes, which shows once buffers are
                // swapped: a texel still without covered neighbours holds zeros after one pass and
                // its original junk colour after two.
                if (!(valid > 0.5f))
                    continue;
                // Colour divides by the summed alpha, whereas alpha below divides by the neighbour
                // count. Regrouping this float arithmetic could tip a truncated byte by one and
                // break the exact comparison.
                for (int c = 0; c < 3; ++c)
                    destination[i * 4 + c] = uint8_t(sums[c] / weight * 255.0f);
                destination[i * 4 + 3] = uint8_t(weight / valid * 255.0f);
            }
    }
    Texels Reference(const Texels& image, int w, int h, int downsampleCount, int passes, const std::vector<int32_t>* charts)
    {
        Texels first = image, second(image.size(), 0);
        for (int p = 0; p < passes; ++p)
        {
            ReferenceDilate(first, second, w, h, charts);
            first.swap(second);
        }
        for (int d = 0; d < downsampleCount; ++d)
        {
            Texels half(size_t(w / 2) * (h / 2) * 4);
            for (int y = 0; y < h / 2; ++y)
                for (int x = 0; x < w / 2; ++x)
                    for (int c = 0; c < 4; ++c)
                    {
                        // a is channel c of the block's upper-left texel and b the same channel
                        // one row below; w is still the width before this halving.
                        const size_t a = (size_t(2 * y) * w + 2 * x) * 4 + c, b = a + size_t(w) * 4;
                        half[(size_t(y) * (w / 2) + x) * 4 + c] = uint8_t((first[a] + first[a + 4] + first[b] + first[b + 4]) / 4);
                    }
            first = half;
            w /= 2;
            h /= 2;
        }
        return first;
    }

    TEST(GIMetaPassDownsample, DilateAndDownsampleMatchesThePlainAlgorithm)
    {
        uint32_t seed = 12345;
        const auto next = [&seed]() {
            // The fixed seed repeats the same images on each run. The low bits of such a generator
            // cycle quickly, so they are dropped, leaving 24 bits: one byte per colour channel
            // below.
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        struct Case
        {
            int w, h, downsampleCount, passes;
            bool charts;
        };
        // Includes odd sizes, halving without passes and the reverse, a lone texel with no
        // neighbours, and repeated halving: 15x15 goes to 7x7, then 3x3.
        const Case cases[] = {{16, 12, 1, 1, false}, {16, 12, 1, 1, true}, {17, 9, 1, 2, false}, {15, 15, 2, 3, true},
                              {8, 8, 0, 2, false},   {9, 7, 0, 1, true},   {32, 32, 3, 4, false}, {5, 3, 1, 0, false},
                              {1, 1, 0, 1, false},   {2, 6, 1, 5, true}};
        for (const Case& c : cases)
        {
            Texels image = Image(c.w, c.h);
            std::vector<int32_t> charts(size_t(c.w) * c.h);
            for (size_t i = 0; i < charts.size(); ++i)
            {
                // Sparse coverage with varied alpha, junk colour in uncovered texels.
                const uint32_t r = next();
                uint8_t* t = &image[i * 4];
                t[0] = uint8_t(r), t[1] = uint8_t(r >> 8), t[2] = uint8_t(r >> 16);
                // About one texel in five is covered, with alpha from 1 to 255 so that it never
                // lands on 0.
                t[3] = (r % 5) == 0 ? uint8_t(1 + next() % 255) : 0;
                // Three vertical bands: at width 16, columns 0 to 5 are chart 0, 6 to 10 chart 1
                // and 11 to 15 chart 2.
                charts[i] = int32_t((i % size_t(c.w)) * 3 / size_t(c.w));
            }
            const std::vector<int32_t>* map = c.charts ? &charts : nullptr;
            const Texels expected = Reference(image, c.w, c.h, c.downsampleCount, c.passes, map);
            // Four guard bytes follow the result and are left out of the image comparison.
            Texels out(expected.size() + 4, 0xEE);
            DilateAndDownsample(image.data(), c.w, c.h, c.downsampleCount, c.passes, out.data(), map ? map->data() : nullptr);
            EXPECT_EQ(expected, Texels(out.begin(), out.end() - 4)) << c.w << "x" << c.h << " passes " << c.passes;
            EXPECT_EQ(0xEE, out.back()) << "nothing written past the result";
        }
    }

    TEST(GIMetaPassReorder, MovesTheFirstByteToTheEnd)
    {
        Texels texels = {1, 2, 3, 4, 5, 6, 7, 8};
        // The count is in texels, so 2 spans all eight bytes, reordered in place.
        ReorderARGBToRGBA(texels.data(), 2);
        EXPECT_EQ((Texels{2, 3, 4, 1, 6, 7, 8, 5}), texels);
    }
}
