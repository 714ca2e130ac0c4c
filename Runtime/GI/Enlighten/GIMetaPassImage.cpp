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

namespace
{
    // The running sums of one texel's average. An uncovered neighbour (weight 0) adds exact
    // zeros, so summing every listed neighbour in order gives the sums of the covered ones.
    struct GIDilateSums
    {
        float r = 0.0f, g = 0.0f, b = 0.0f;
        float weight = 0.0f;
        float valid = 0.0f;
    };

    // Scalar members, not an array: the sums stay in registers.
    inline void AddGINeighbour(GIDilateSums& sums, const uint8_t* n, const float* units)
    {
        const float w = units[n[kGIAlphaByte]];
        sums.r += w * units[n[0]];
        sums.g += w * units[n[1]];
        sums.b += w * units[n[2]];
        sums.weight += w;
        sums.valid += n[kGIAlphaByte] != 0 ? 1.0f : 0.0f;
    }

    inline bool FinishGIAverage(const GIDilateSums& sums, uint8_t* out)
    {
        if (!(sums.valid > 0.5f))
            return false;
        out[0] = uint8_t(sums.r / sums.weight * 255.0f);
        out[1] = uint8_t(sums.g / sums.weight * 255.0f);
        out[2] = uint8_t(sums.b / sums.weight * 255.0f);
        out[kGIAlphaByte] = uint8_t(sums.weight / sums.valid * 255.0f);
        return true;
    }

    // Row y of one dilation pass. fallbackRow is what the destination held there: null for
    // zeros, the destination row itself to keep it.
    void DilateGIRow(const uint8_t* source, int width, int height, int y, const int32_t* chartMap,
                     const uint8_t* fallbackRow, uint8_t* destinationRow)
    {
        const float* units = GIByteUnits();
        const size_t rowBytes = size_t(width) * kGITexelBytes;
        const uint8_t* row = source + size_t(y) * rowBytes;
        const bool rowsAround = y > 0 && y + 1 < height;
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* texel = row + size_t(x) * kGITexelBytes;
            uint8_t* target = destinationRow + size_t(x) * kGITexelBytes;
            if (texel[kGIAlphaByte] != 0)
            {
                memcpy(target, texel, kGITexelBytes);
                continue;
            }
            GIDilateSums sums;
            if (chartMap == nullptr && rowsAround && x > 0 && x + 1 < width)
            {
                for (const uint8_t* n = texel - rowBytes - kGITexelBytes; n <= texel + rowBytes - kGITexelBytes; n += rowBytes)
                {
                    AddGINeighbour(sums, n, units);
                    AddGINeighbour(sums, n + kGITexelBytes, units);
                    AddGINeighbour(sums, n + 2 * kGITexelBytes, units);
                }
            }
            else
            {
                const size_t index = size_t(y) * size_t(width) + size_t(x);
                for (int ny = y - 1; ny <= y + 1; ++ny)
                {
                    if (ny < 0 || ny >= height)
                        continue;
                    for (int nx = x - 1; nx <= x + 1; ++nx)
                    {
                        if (nx < 0 || nx >= width)
                            continue;
                        const size_t n = size_t(ny) * size_t(width) + size_t(nx);
                        if (chartMap == nullptr || chartMap[n] == chartMap[index])
                            AddGINeighbour(sums, source + n * kGITexelBytes, units);
                    }
                }
            }
            if (FinishGIAverage(sums, target) || fallbackRow == destinationRow)
                continue;
            if (fallbackRow != nullptr)
                memcpy(target, fallbackRow + size_t(x) * kGITexelBytes, kGITexelBytes);
            else
                memset(target, 0, kGITexelBytes);
        }
    }

    // One output row of halfWidth texels from two input rows: every byte the truncated mean
    // of its four, two bytes at a time in 16-bit lanes (at most 4 x 255 each).
    void HalveGIRows(const uint8_t* row0, const uint8_t* row1, int halfWidth, uint8_t* out)
    {
        constexpr uint32_t kEvenBytes = 0x00FF00FFu;
        for (int x = 0; x < halfWidth; ++x)
        {
            uint32_t t[4];
            memcpy(&t[0], row0 + size_t(x) * 8, 8);
            memcpy(&t[2], row1 + size_t(x) * 8, 8);
            uint32_t even = 0, odd = 0;
            for (uint32_t v : t)
            {
                even += v & kEvenBytes;
                odd += (v >> 8) & kEvenBytes;
            }
            const uint32_t mean = ((even >> 2) & kEvenBytes) | (((odd >> 2) & kEvenBytes) << 8);
            memcpy(out + size_t(x) * kGITexelBytes, &mean, kGITexelBytes);
        }
    }
}

bool AverageValidNeighbours(const uint8_t* const* neighbours, int count, uint8_t* out)
{
    const float* units = GIByteUnits();
    GIDilateSums sums;
    for (int i = 0; i < count; ++i)
        AddGINeighbour(sums, neighbours[i], units);
    return FinishGIAverage(sums, out);
}

void DilateImage(const uint8_t* source, uint8_t* destination, int width, int height, const int32_t* chartMap)
{
    const size_t rowBytes = size_t(width) * kGITexelBytes;
    for (int y = 0; y < height; ++y)
        DilateGIRow(source, width, height, y, chartMap, destination + y * rowBytes, destination + y * rowBytes);
}

void DownsampleImageHalf(uint8_t* texels, int width, int height, int strideBytes)
{
    const int halfWidth = width / 2;
    const int halfHeight = height / 2;
    // Packed at the half width: half the stride for even widths, no gap for odd ones. The
    // output trails the rows still to be read, and each texel is written after its four are read.
    const size_t halfStride = size_t(halfWidth) * kGITexelBytes;
    for (int y = 0; y < halfHeight; ++y)
        HalveGIRows(texels + size_t(2 * y) * strideBytes, texels + size_t(2 * y + 1) * strideBytes, halfWidth,
                    texels + size_t(y) * halfStride);
}

// Pass k reads the result of pass k - 1 and, where a texel has no covered neighbour, keeps
// what its destination held: the result of pass k - 2 (the buffers swap), the image for the
// second pass, zeros for the first. Only the passes before the last keep whole images; the
// last one is dilated two rows at a time into the first halving, or straight into out.
void DilateAndDownsample(const uint8_t* image, int width, int height, int downsampleCount, int dilatePasses, uint8_t* out,
                         const int32_t* chartMap)
{
    if (width <= 0 || height <= 0)
        return;
    const size_t rowBytes = size_t(width) * kGITexelBytes;
    const size_t bytes = rowBytes * size_t(height);
    dynamic_array<uint8_t> buffers[2] = {dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc)};
    const auto result = [&](int pass) -> const uint8_t* {
        return pass < 0 ? nullptr : pass == 0 ? image : buffers[(pass - 1) % 2].data();
    };
    const int passes = dilatePasses > 0 ? dilatePasses : 0;
    for (int pass = 1; pass < passes; ++pass)
    {
        dynamic_array<uint8_t>& destination = buffers[(pass - 1) % 2];
        if (pass <= 2)
            destination.resize_without_fill(bytes);
        const uint8_t* source = result(pass - 1);
        const uint8_t* held = pass <= 2 ? result(pass - 2) : destination.data();
        for (int y = 0; y < height; ++y)
            DilateGIRow(source, width, height, y, chartMap, held ? held + y * rowBytes : nullptr,
                        destination.data() + y * rowBytes);
    }
    const uint8_t* lastSource = passes > 0 ? result(passes - 1) : nullptr;
    const uint8_t* lastHeld = passes > 0 ? result(passes - 2) : nullptr;
    const auto finalRow = [&](int y, uint8_t* scratch) -> const uint8_t* {
        if (passes == 0)
            return image + y * rowBytes;
        DilateGIRow(lastSource, width, height, y, chartMap, lastHeld ? lastHeld + y * rowBytes : nullptr, scratch);
        return scratch;
    };

    if (downsampleCount <= 0)
    {
        for (int y = 0; y < height; ++y)
        {
            uint8_t* row = out + y * rowBytes;
            const uint8_t* done = finalRow(y, row);
            if (done != row)
                memcpy(row, done, rowBytes);
        }
        return;
    }
    const int halfWidth = width / 2;
    const int halfHeight = height / 2;
    if (halfWidth == 0 || halfHeight == 0)
        return;
    dynamic_array<uint8_t> rows(kMemTempAlloc);
    rows.resize_without_fill(2 * rowBytes);
    dynamic_array<uint8_t> halved(kMemTempAlloc);
    uint8_t* target = out;
    if (downsampleCount > 1)
    {
        halved.resize_without_fill(size_t(halfWidth) * size_t(halfHeight) * kGITexelBytes);
        target = halved.data();
    }
    const size_t halfRowBytes = size_t(halfWidth) * kGITexelBytes;
    for (int y = 0; y < halfHeight; ++y)
    {
        const uint8_t* row0 = finalRow(2 * y, rows.data());
        const uint8_t* row1 = finalRow(2 * y + 1, rows.data() + rowBytes);
        HalveGIRows(row0, row1, halfWidth, target + y * halfRowBytes);
    }
    if (downsampleCount == 1)
        return;
    int w = halfWidth, h = halfHeight;
    for (int i = 1; i < downsampleCount; ++i)
    {
        DownsampleImageHalf(halved.data(), w, h, w * kGITexelBytes);
        w /= 2;
        h /= 2;
    }
    if (w > 0 && h > 0)
        memcpy(out, halved.data(), size_t(w) * size_t(h) * kGITexelBytes);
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
