#include "Runtime/Textures/Decompression/PVRTCDecoder.h"

#include <string.h>

#include <vector>

namespace
{
    struct Colour
    {
        int r, g, b, a;  // 5-bit colour, 4-bit alpha
    };

    inline int Widen4To5(int v) { return (v << 1) | (v >> 3); }
    inline int Widen3To5(int v) { return (v << 2) | (v >> 1); }

    // The colour word: bit 0 the modulation mode, bits 1-15 colour A (one bit less of
    // blue), bits 16-31 colour B; bit 15 / 31 set marks an opaque colour.
    Colour UnpackA(uint32_t word)
    {
        const uint32_t c = word & 0xFFFF;
        if (c & 0x8000)
            return {(int)((c >> 10) & 31), (int)((c >> 5) & 31), Widen4To5((int)((c >> 1) & 15)), 15};
        return {Widen4To5((int)((c >> 8) & 15)), Widen4To5((int)((c >> 4) & 15)), Widen3To5((int)((c >> 1) & 7)),
                (int)((c >> 12) & 7) << 1};
    }

    Colour UnpackB(uint32_t word)
    {
        const uint32_t c = word >> 16;
        if (c & 0x8000)
            return {(int)((c >> 10) & 31), (int)((c >> 5) & 31), (int)(c & 31), 15};
        return {Widen4To5((int)((c >> 8) & 15)), Widen4To5((int)((c >> 4) & 15)), Widen4To5((int)(c & 15)),
                (int)((c >> 12) & 7) << 1};
    }

    struct Grid
    {
        const uint8_t* source;
        size_t sourceBytes;
        int blocksX, blocksY, blockW, minBits;
        bool twoBits;

        // Morton order over the smaller side's bits, the longer side's high bits above.
        size_t BlockIndex(int bx, int by) const
        {
            size_t index = 0;
            for (int i = 0; i < minBits; ++i)
                index |= (size_t)((by >> i) & 1) << (2 * i) | (size_t)((bx >> i) & 1) << (2 * i + 1);
            const int longer = blocksX > blocksY ? bx : by;
            index |= (size_t)(longer >> minBits) << (2 * minBits);
            return index;
        }

        // The block words in grid order, read once (blocks beyond the source are zero),
        // with their two colours unpacked.
        std::vector<uint32_t> modulationWords, colourWords;
        std::vector<Colour> coloursA, coloursB;

        void Load()
        {
            const size_t count = (size_t)blocksX * blocksY;
            modulationWords.assign(count, 0);
            colourWords.assign(count, 0);
            coloursA.resize(count);
            coloursB.resize(count);
            for (int by = 0; by < blocksY; ++by)
                for (int bx = 0; bx < blocksX; ++bx)
                {
                    const size_t at = BlockIndex(bx, by) * 8, slot = (size_t)by * blocksX + bx;
                    if (at + 8 <= sourceBytes)
                    {
                        memcpy(&modulationWords[slot], source + at, 4);
                        memcpy(&colourWords[slot], source + at + 4, 4);
                    }
                    coloursA[slot] = UnpackA(colourWords[slot]);
                    coloursB[slot] = UnpackB(colourWords[slot]);
                }
        }

        size_t Slot(int bx, int by) const
        {
            bx = bx < 0 ? bx + blocksX : bx >= blocksX ? bx - blocksX : bx;
            by = by < 0 ? by + blocksY : by >= blocksY ? by - blocksY : by;
            return (size_t)by * blocksX + bx;
        }

        void Read(int bx, int by, uint32_t& modulation, uint32_t& colour) const
        {
            const size_t slot = Slot(bx, by);
            modulation = modulationWords[slot];
            colour = colourWords[slot];
        }

        // Modulation weight (0..8) of pixel (x, y) of the image and whether it is punched through.
        int Weight(int x, int y, bool& punched) const;
    };

    constexpr int kWeights[4] = {0, 3, 5, 8};

    int StoredWeight2(uint32_t modulation, int lx, int ly)
    {
        const int k = ly * 4 + lx / 2;
        int v = (int)((modulation >> (2 * k)) & 3);
        if (k == 0)
            v = (v & 2) | (v >> 1);  // bit 0 is the interpolation flag: the value repeats bit 1
        return kWeights[v];
    }

    int Grid::Weight(int x, int y, bool& punched) const
    {
        punched = false;
        const int bx = x / blockW, by = y / 4, lx = x % blockW, ly = y % 4;
        uint32_t modulation, colour;
        Read(bx, by, modulation, colour);
        const bool mode = (colour & 1) != 0;
        if (!twoBits)
        {
            const int v = (int)((modulation >> (2 * (ly * 4 + lx))) & 3);
            if (!mode)
                return kWeights[v];
            punched = v == 2;
            return v == 0 ? 0 : v == 3 ? 8 : 4;
        }
        if (!mode)
            return ((modulation >> (ly * 8 + lx)) & 1) ? 8 : 0;
        if (((lx + ly) & 1) == 0)
            return StoredWeight2(modulation, lx, ly);
        // Derived pixel: from its stored neighbours, all four, or horizontal or vertical only.
        auto stored = [&](int px, int py) {
            const int w = blocksX * blockW, h = blocksY * 4;
            px = (px % w + w) % w;
            py = (py % h + h) % h;
            uint32_t m, c;
            Read(px / blockW, py / 4, m, c);
            return StoredWeight2(m, px % blockW, py % 4);
        };
        const int left = stored(x - 1, y), right = stored(x + 1, y), up = stored(x, y - 1), down = stored(x, y + 1);
        if ((modulation & 1) == 0)
            return (left + right + up + down + 2) / 4;
        if ((modulation >> 20) & 1)
            return (up + down + 1) / 2;
        return (left + right + 1) / 2;
    }

    bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }
}

bool DecodePVRTCImage(bool twoBitsPerPixel, int width, int height, const uint8_t* source, size_t sourceBytes,
                      int dstWidth, int dstHeight, uint8_t* destination)
{
    if (destination == nullptr || width <= 0 || height <= 0 || dstWidth <= 0 || dstHeight <= 0)
        return false;
    Grid grid;
    grid.twoBits = twoBitsPerPixel;
    grid.blockW = twoBitsPerPixel ? 8 : 4;
    grid.blocksX = width / grid.blockW > 2 ? width / grid.blockW : 2;
    grid.blocksY = height / 4 > 2 ? height / 4 : 2;
    if (!IsPowerOfTwo(grid.blocksX) || !IsPowerOfTwo(grid.blocksY))
        return false;
    grid.minBits = __builtin_ctz((unsigned)(grid.blocksX < grid.blocksY ? grid.blocksX : grid.blocksY));
    grid.source = source;
    grid.sourceBytes = source != nullptr ? sourceBytes : 0;
    grid.Load();

    const int blockW = grid.blockW;
    const int total = blockW * 4;  // sum of the bilinear weights
    const int pixelsX = grid.blocksX * blockW, pixelsY = grid.blocksY * 4;
    const int outW = pixelsX < dstWidth ? pixelsX : dstWidth, outH = pixelsY < dstHeight ? pixelsY : dstHeight;
    for (int y = 0; y < outH; ++y)
        for (int x = 0; x < outW; ++x)
        {
            // Block colours sit at block centres: the four around the pixel and its weights.
            const int px = x - blockW / 2, py = y - 2;
            const int bx0 = px >= 0 ? px / blockW : -1, by0 = py >= 0 ? py / 4 : -1;
            const int fx = px - bx0 * blockW, fy = py - by0 * 4;
            int sumA[4] = {}, sumB[4] = {};
            const int weights[4] = {(blockW - fx) * (4 - fy), fx * (4 - fy), (blockW - fx) * fy, fx * fy};
            for (int k = 0; k < 4; ++k)
            {
                const size_t slot = grid.Slot(bx0 + (k & 1), by0 + (k >> 1));
                const Colour& a = grid.coloursA[slot];
                const Colour& b = grid.coloursB[slot];
                sumA[0] += a.r * weights[k], sumA[1] += a.g * weights[k], sumA[2] += a.b * weights[k], sumA[3] += a.a * weights[k];
                sumB[0] += b.r * weights[k], sumB[1] += b.g * weights[k], sumB[2] += b.b * weights[k], sumB[3] += b.a * weights[k];
            }
            bool punched = false;
            const int w = grid.Weight(x, y, punched);
            uint8_t* out = destination + ((size_t)y * dstWidth + x) * 4;
            for (int c = 0; c < 4; ++c)
            {
                // To 8 bits by repeating the top bits of the 5-bit (colour) or 4-bit (alpha) value.
                const int ta = c < 3 ? sumA[c] * 8 / total : sumA[c] * 16 / total;
                const int tb = c < 3 ? sumB[c] * 8 / total : sumB[c] * 16 / total;
                const int a8 = c < 3 ? ta + (ta >> 5) : ta + (ta >> 4);
                const int b8 = c < 3 ? tb + (tb >> 5) : tb + (tb >> 4);
                out[c] = (uint8_t)((a8 * (8 - w) + b8 * w) >> 3);
            }
            if (punched)
                out[3] = 0;
        }
    return true;
}
