/*
 * Decides whether two pictures match by counting the pixels that are off, over the whole frame and
 * in each square block, and paints the result into a picture of its own. ParseMask and ReadPng
 * turn outside input into the rectangles and RGBA rows that CountColours and Compare walk through,
 * and Describe puts a Comparison into words. Nothing is shared between calls: results travel
 * through return values and out parameters, and a failed read or write leaves its reason in the
 * error text.
 */
#include "Tools/ImageCompare/ImageCompare.h"

#include <png.h>
#include <stdio.h>
#include <stdlib.h>

#include <unordered_set>

namespace imagecompare
{
    namespace
    {
        // The right and bottom edges are outside: a mask 10,20,30,40 covers x 10 to 39 and y 20 to
        // 59. Masks may overlap or reach past the picture.
        bool Masked(const std::vector<Rect>& masks, int x, int y)
        {
            for (const Rect& m : masks)
                if (x >= m.x && x < m.x + m.width && y >= m.y && y < m.y + m.height)
                    return true;
            return false;
        }

        // Moves *at past the digits it read. The upper bound also catches numbers too long for
        // strtol, which come back as LONG_MAX, and keeps x + width within an int.
        bool ReadCount(const std::string& text, size_t* at, int* value)
        {
            const char* begin = text.c_str() + *at;
            char* end = nullptr;
            const long v = strtol(begin, &end, 10);
            if (end == begin || v < 0 || v > 1000000)
                return false;
            *value = (int)v;
            *at += (size_t)(end - begin);
            return true;
        }
    }

    // The fields are filled one by one, so a refused text may leave the mask partly written.
    bool ParseMask(const std::string& text, Rect* mask)
    {
        size_t at = 0;
        int* parts[] = {&mask->x, &mask->y, &mask->width, &mask->height};
        for (int i = 0; i < 4; ++i)
        {
            if (i > 0 && (at >= text.size() || text[at++] != ','))
                return false;
            // strtol would skip spaces and take a sign, so the first character must be a digit
            // before ReadCount sees it.
            if (at >= text.size() || text[at] < '0' || text[at] > '9')
                return false;
            if (!ReadCount(text, &at, parts[i]))
                return false;
        }
        // Anything left over is refused, such as the last comma of "10,20,30,40,".
        return at == text.size() && mask->width >= 1 && mask->height >= 1;
    }

    bool ReadPng(const std::string& path, Picture* picture, std::string* error)
    {
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
        {
            *error = path + ": " + image.message;
            return false;
        }
        // Set between the two read calls: libpng converts any PNG to this layout, and
        // PNG_IMAGE_SIZE works out the buffer from it.
        image.format = PNG_FORMAT_RGBA;
        picture->width = (int)image.width;
        picture->height = (int)image.height;
        picture->rgba.assign(PNG_IMAGE_SIZE(image), 0);
        if (!png_image_finish_read(&image, nullptr, picture->rgba.data(), 0, nullptr))
        {
            *error = path + ": " + image.message;
            png_image_free(&image);
            return false;
        }
        return true;
    }

    bool WritePng(const std::string& path, const Picture& picture, std::string* error)
    {
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        image.width = (png_uint_32)picture.width;
        image.height = (png_uint_32)picture.height;
        image.format = PNG_FORMAT_RGBA;
        if (!png_image_write_to_file(&image, path.c_str(), 0, picture.rgba.data(), 0, nullptr))
        {
            *error = path + ": " + image.message;
            return false;
        }
        return true;
    }

    int CountColours(const Picture& picture, const std::vector<Rect>& masks, int limit)
    {
        std::unordered_set<uint32_t> colours;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
            {
                if (Masked(masks, x, y))
                    continue;
                const uint8_t* p = &picture.rgba[((size_t)y * picture.width + x) * 4];
                // Alpha is left out of the key, so pixels that differ only in alpha count as one
                // colour.
                colours.insert((uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2]);
                if ((int)colours.size() >= limit)
                    return limit;
            }
        return (int)colours.size();
    }

    Comparison Compare(const Picture& golden, const Picture& actual, const std::vector<Rect>& masks)
    {
        Comparison c;
        // Two empty pictures also count as differing in size, so the code below always has pixels.
        c.sameSize = golden.width == actual.width && golden.height == actual.height && golden.width > 0 && golden.height > 0;
        if (!c.sameSize)
            return c;
        const int w = golden.width, h = golden.height;
        // Rounded up, so a partial block at the edge counts: 1280 x 720 gives 40 x 23 blocks, the
        // last row 16 pixels high.
        const int blocksX = (w + kBlockSide - 1) / kBlockSide, blocksY = (h + kBlockSide - 1) / kBlockSide;
        std::vector<int> blockOff((size_t)blocksX * blocksY, 0), blockPixels((size_t)blocksX * blocksY, 0);
        c.difference = actual;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const size_t i = ((size_t)y * w + x) * 4;
                uint8_t* shown = &c.difference.rgba[i];
                // Dividing by 6 halves the mean, so white becomes 127 and the red marks stand out.
                const uint8_t grey = (uint8_t)((shown[0] + shown[1] + shown[2]) / 6);
                shown[0] = shown[1] = shown[2] = grey;
                shown[3] = 255;
                if (Masked(masks, x, y))
                {
                    shown[2] = 128;  // masked: blue
                    continue;
                }
                const size_t block = (size_t)(y / kBlockSide) * blocksX + x / kBlockSide;
                ++blockPixels[block];
                ++c.compared;
                bool off = false;
                // A channel 16 apart still passes; 17 makes the pixel off.
                for (int k = 0; k < 3; ++k)
                    off = off || abs((int)golden.rgba[i + k] - (int)actual.rgba[i + k]) > kChannelTolerance;
                if (!off)
                    continue;
                ++c.off;
                ++blockOff[block];
                shown[0] = 255, shown[1] = 0, shown[2] = 0;
            }
        // For an unmasked 1280 x 720 frame the limit is 4608 of 921600 pixels. With everything
        // masked this is 0 > 0, so no difference.
        c.tooManyOff = (double)c.off > kMostPixelsOff * (double)c.compared;
        // Below any share, so the first judged block is reported even with nothing off; on a tie
        // the earlier block stays.
        double worst = -1.0;
        for (int by = 0; by < blocksY; ++by)
            for (int bx = 0; bx < blocksX; ++bx)
            {
                const size_t b = (size_t)by * blocksX + bx;
                // Pixels of a skipped block still count towards the whole frame's share. In a full
                // block of 1024, 102 off pass and 103 make it dense.
                if (blockPixels[b] < kFewestBlockPixels)
                    continue;
                const double share = (double)blockOff[b] / (double)blockPixels[b];
                if (share > worst)
                {
                    worst = share;
                    c.worstBlockX = bx * kBlockSide, c.worstBlockY = by * kBlockSide;
                    c.worstBlockOff = blockOff[b], c.worstBlockPixels = blockPixels[b];
                }
                c.denseBlock = c.denseBlock || share > kMostBlockPixelsOff;
            }
        return c;
    }

    std::string Describe(const Comparison& c)
    {
        if (!c.sameSize)
            return "the sizes differ";
        char line[256];
        snprintf(line, sizeof(line), "%lld of %lld pixels off (%.3f %%; at most %.1f %%), densest block at %d,%d: %d of %d off",
                 (long long)c.off, (long long)c.compared, c.compared > 0 ? 100.0 * (double)c.off / (double)c.compared : 0.0, 100.0 * kMostPixelsOff,
                 c.worstBlockX, c.worstBlockY, c.worstBlockOff, c.worstBlockPixels);
        return line;
    }
}
