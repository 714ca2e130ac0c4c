/*
 * Turns an image's alpha into a bit lattice of pixel corners and scans that lattice for set
 * points. Build marks the corners of each pixel that counts as opaque, after an optional growth
 * step that works in a temporary distance array. FindFirstSet reads the same bits a word at a time
 * from a given index, so a scan can resume where an earlier one stopped.
 */
#include "Runtime/Core/Geometry/OutlineGrid.h"

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Memory/MemoryManager.h"

void OutlineGrid::Build(const ColorRGBA32* pixels, int pixelWidth, int pixelHeight, uint8_t alphaThreshold, int extrude)
{
    // Emptied before the size check, so a rejected image leaves a 0 x 0 grid and not the previous
    // one.
    m_Bits.Resize(0);
    m_Width = 0;
    m_Height = 0;
    if (pixels == nullptr || pixelWidth <= 0 || pixelHeight <= 0)
        return;

    const int w = pixelWidth;
    const int h = pixelHeight;
    m_Width = w + 1;
    m_Height = h + 1;
    m_Bits.Resize(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height), false);

    const size_t pixelCount = static_cast<size_t>(w) * static_cast<size_t>(h);
    int* distance = nullptr;
    if (extrude > 0)
    {
        // City-block distance to the nearest opaque pixel, in two sweeps.
        distance = static_cast<int*>(AllocateOrAbort(pixelCount * sizeof(int), alignof(int), kMemDefault, __FILE__, __LINE__));
        // Above any real distance in the image, which is at most (w - 1) + (h - 1): for 4 x 3
        // pixels, 7 against 5.
        const int far = w + h;
        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                const size_t i = static_cast<size_t>(y) * w + x;
                int d = pixels[i].a > alphaThreshold ? 0 : far;
                if (d != 0)
                {
                    if (y > 0 && distance[i - w] + 1 < d)
                        d = distance[i - w] + 1;
                    if (x > 0 && distance[i - 1] + 1 < d)
                        d = distance[i - 1] + 1;
                }
                distance[i] = d;
            }
        }
        // The first sweep carries distances right and down only, this one left and up. In a 5 x 1
        // row with pixel 2 opaque, the first gives 6 6 0 1 2 and the second 2 1 0 1 2; extrude 1
        // then takes pixels 1 to 3.
        for (int y = h - 1; y >= 0; --y)
        {
            for (int x = w - 1; x >= 0; --x)
            {
                const size_t i = static_cast<size_t>(y) * w + x;
                int d = distance[i];
                if (y + 1 < h && distance[i + w] + 1 < d)
                    d = distance[i + w] + 1;
                if (x + 1 < w && distance[i + 1] + 1 < d)
                    d = distance[i + 1] + 1;
                distance[i] = d;
            }
        }
    }

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const size_t i = static_cast<size_t>(y) * w + x;
            const bool opaque = distance != nullptr ? distance[i] <= extrude : pixels[i].a > alphaThreshold;
            if (!opaque)
                continue;
            // The lattice is one wider and higher than the image, so x + 1 and y + 1 stay in
            // range. Neighbouring pixels set their shared corners twice, harmlessly.
            m_Bits.Set(Index(x, y));
            m_Bits.Set(Index(x + 1, y));
            m_Bits.Set(Index(x, y + 1));
            m_Bits.Set(Index(x + 1, y + 1));
        }
    }

    if (distance != nullptr)
        FreeWithLabel(distance, kMemDefault);
}

bool OutlineGrid::FindFirstSet(size_t from, int& x, int& y) const
{
    const size_t bitCount = m_Bits.GetBitCount();
    if (from >= bitCount)
        return false;
    const uint32_t* words = m_Bits.GetWords();
    size_t word = from >> 5;
    // Masks off the points before from: 37 starts in word 1 with bits 0 to 4 cleared.
    uint32_t bits = words[word] & (~0u << (from & 31));
    const size_t wordCount = m_Bits.GetWordCount();
    while (bits == 0)
    {
        if (++word == wordCount)
            return false;
        bits = words[word];
    }
    // Bits past the bit count are always clear, so the hit is a real lattice point.
    const size_t index = (word << 5) + static_cast<size_t>(__builtin_ctz(bits));
    x = static_cast<int>(index % static_cast<size_t>(m_Width));
    y = static_cast<int>(index / static_cast<size_t>(m_Width));
    return true;
}
