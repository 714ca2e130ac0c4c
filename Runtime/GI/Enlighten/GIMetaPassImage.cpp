#include "Runtime/GI/Enlighten/GIMetaPassImage.h"

#include <string.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

namespace
{
    constexpr int kGITexelBytes = 4;
    constexpr int kGIAlphaByte = 3;

    // b / 255 for every byte, computed once: the same values as dividing each time.
    struct GIByteUnitTable
    {
        float values[256];
        GIByteUnitTable()
        {
            for (int i = 0; i < 256; ++i)
                values[i] = float(i) / 255.0f;
        }
    };
    const float* GIByteUnits()
    {
        static const GIByteUnitTable table;
        return table.values;
    }
}

bool AverageValidNeighbours(const uint8_t* const* neighbours, int count, uint8_t* out)
{
    const float* units = GIByteUnits();
    float sums[3] = {0.0f, 0.0f, 0.0f};
    float weight = 0.0f;
    float valid = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const uint8_t* n = neighbours[i];
        if (n[kGIAlphaByte] == 0)
            continue;
        const float w = units[n[kGIAlphaByte]];
        for (int c = 0; c < 3; ++c)
            sums[c] += w * units[n[c]];
        weight += w;
        valid += 1.0f;
    }
    if (!(valid > 0.5f))
        return false;
    for (int c = 0; c < 3; ++c)
        out[c] = uint8_t(sums[c] / weight * 255.0f);
    out[kGIAlphaByte] = uint8_t(weight / valid * 255.0f);
    return true;
}

void DilateImage(const uint8_t* source, uint8_t* destination, int width, int height, const int32_t* chartMap)
{
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const size_t index = size_t(y) * size_t(width) + size_t(x);
            const uint8_t* texel = source + index * kGITexelBytes;
            uint8_t* target = destination + index * kGITexelBytes;
            if (texel[kGIAlphaByte] != 0)
            {
                memcpy(target, texel, kGITexelBytes);
                continue;
            }
            const uint8_t* neighbours[9];
            int count = 0;
            for (int dy = -1; dy <= 1; ++dy)
            {
                const int ny = y + dy;
                if (ny < 0 || ny >= height)
                    continue;
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int nx = x + dx;
                    if (nx < 0 || nx >= width)
                        continue;
                    const size_t n = size_t(ny) * size_t(width) + size_t(nx);
                    if (chartMap && chartMap[n] != chartMap[index])
                        continue;
                    neighbours[count++] = source + n * kGITexelBytes;
                }
            }
            AverageValidNeighbours(neighbours, count, target);
        }
    }
}

void DownsampleImageHalf(uint8_t* texels, int width, int height, int strideBytes)
{
    const int halfWidth = width / 2;
    const int halfHeight = height / 2;
    // Packed at the half width: half the stride for even widths, no gap for odd ones.
    const int halfStride = halfWidth * kGITexelBytes;
    for (int y = 0; y < halfHeight; ++y)
    {
        const int y0 = 2 * y;
        const int y1 = 2 * y + 1 < height ? 2 * y + 1 : height - 1;
        for (int x = 0; x < halfWidth; ++x)
        {
            const int x0 = 2 * x;
            const int x1 = 2 * x + 1 < width ? 2 * x + 1 : width - 1;
            const uint8_t* a = texels + size_t(y0) * strideBytes + size_t(x0) * kGITexelBytes;
            const uint8_t* b = texels + size_t(y0) * strideBytes + size_t(x1) * kGITexelBytes;
            const uint8_t* c = texels + size_t(y1) * strideBytes + size_t(x0) * kGITexelBytes;
            const uint8_t* d = texels + size_t(y1) * strideBytes + size_t(x1) * kGITexelBytes;
            uint8_t mean[kGITexelBytes];
            for (int i = 0; i < kGITexelBytes; ++i)
                mean[i] = uint8_t((a[i] + b[i] + c[i] + d[i]) / 4);
            // The output never overtakes the rows still to be read (it trails by half).
            memcpy(texels + size_t(y) * halfStride + size_t(x) * kGITexelBytes, mean, kGITexelBytes);
        }
    }
}

void DilateAndDownsample(const uint8_t* image, int width, int height, int downsampleCount, int dilatePasses, uint8_t* out,
                         const int32_t* chartMap)
{
    if (width <= 0 || height <= 0)
        return;
    const size_t bytes = size_t(width) * size_t(height) * kGITexelBytes;
    dynamic_array<uint8_t> first(kMemTempAlloc);
    dynamic_array<uint8_t> second(kMemTempAlloc);
    // The first buffer is overwritten whole by the copy; the second must start zeroed.
    first.resize_without_fill(bytes);
    second.resize(bytes, 0);
    memcpy(first.data(), image, bytes);
    uint8_t* current = first.data();
    uint8_t* other = second.data();
    for (int pass = 0; pass < dilatePasses; ++pass)
    {
        DilateImage(current, other, width, height, chartMap);
        uint8_t* swap = current;
        current = other;
        other = swap;
    }
    for (int i = 0; i < downsampleCount; ++i)
    {
        DownsampleImageHalf(current, width, height, width * kGITexelBytes);
        width /= 2;
        height /= 2;
    }
    if (width > 0 && height > 0)
        memcpy(out, current, size_t(width) * size_t(height) * kGITexelBytes);
}

void ReorderARGBToRGBA(uint8_t* texels, int texelCount)
{
    for (int i = 0; i < texelCount; ++i)
    {
        uint8_t* t = texels + size_t(i) * kGITexelBytes;
        const uint8_t first = t[0];
        t[0] = t[1];
        t[1] = t[2];
        t[2] = t[3];
        t[3] = first;
    }
}
