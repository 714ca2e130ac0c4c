#include "Runtime/Textures/Decompression/PVRTCDecoder.h"
#include "Runtime/Core/Math/PowerOfTwo.h"

#include <string.h>

#include <memory>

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
        // with their two colours in 16-bit lanes (r, g, b, a), so one multiply weighs all
        // four. Alpha is stored doubled: then one shift scales every lane to 8 bits.
        std::unique_ptr<uint32_t[]> modulationWords, colourWords;
        std::unique_ptr<uint64_t[]> packedA, packedB;

        static uint64_t Pack(const Colour& c)
        {
            return (uint64_t)c.r | (uint64_t)c.g << 16 | (uint64_t)c.b << 32 | (uint64_t)(c.a * 2) << 48;
        }

        void Load()
        {
            const size_t count = (size_t)blocksX * blocksY;
            modulationWords.reset(new uint32_t[count]);
            colourWords.reset(new uint32_t[count]);
            packedA.reset(new uint64_t[count]);
            packedB.reset(new uint64_t[count]);
            for (int by = 0; by < blocksY; ++by)
                for (int bx = 0; bx < blocksX; ++bx)
                {
                    const size_t at = BlockIndex(bx, by) * 8, slot = (size_t)by * blocksX + bx;
                    uint32_t words[2] = {0, 0};
                    if (at + 8 <= sourceBytes)
                        memcpy(words, source + at, 8);
                    modulationWords[slot] = words[0];
                    colourWords[slot] = words[1];
                    packedA[slot] = Pack(UnpackA(words[1]));
                    packedB[slot] = Pack(UnpackB(words[1]));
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
    // The bilinear weights sum to 16 (4 bits) or 32 (2 bits): sums become 8-bit-scaled
    // colour (5 bits << 3) and alpha (4 bits << 4) by a shift.
    const int colourShift = twoBitsPerPixel ? 2 : 1;
    const int pixelsX = grid.blocksX * blockW, pixelsY = grid.blocksY * 4;
    const int outW = pixelsX < dstWidth ? pixelsX : dstWidth, outH = pixelsY < dstHeight ? pixelsY : dstHeight;

    // Interpolated sum to 8 bits per lane: the top bits repeat below (5-bit colour, 4-bit alpha).
    constexpr uint64_t kLanes = 0x00FF00FF00FF00FFull;
    constexpr uint64_t kColourRepeat = 0x0000000700070007ull, kAlphaRepeat = 0x000F000000000000ull;
    auto to8 = [&](uint64_t sum) {
        const uint64_t t = (sum >> colourShift) & kLanes;
        return t + (((t >> 5) & kColourRepeat) | ((t >> 4) & kAlphaRepeat));
    };
    const uint64_t* packedA = grid.packedA.get();
    const uint64_t* packedB = grid.packedB.get();

    // Row by row: the modulation weights of the row (bit 7: punched through), then the tiles
    // between four block centres that cross it. The first tile row and column start half a
    // block before the image and wrap.
    std::unique_ptr<uint8_t[]> weights(new uint8_t[pixelsX]);
    for (int y = 0; y < outH; ++y)
    {
        const int by = y / 4, ly = y % 4;
        for (int bx = 0; bx < grid.blocksX; ++bx)
        {
            const size_t slot = (size_t)by * grid.blocksX + bx;
            const uint32_t bits = grid.modulationWords[slot];
            const bool mode = (grid.colourWords[slot] & 1) != 0;
            uint8_t* w = weights.get() + bx * blockW;
            if (!twoBitsPerPixel)
            {
                for (int lx = 0; lx < 4; ++lx)
                {
                    const int v = (int)((bits >> (2 * (ly * 4 + lx))) & 3);
                    w[lx] = !mode ? (uint8_t)kWeights[v] : v == 0 ? 0 : v == 3 ? 8 : v == 2 ? (uint8_t)(4 | 0x80) : 4;
                }
            }
            else if (!mode)
            {
                for (int lx = 0; lx < 8; ++lx)
                    w[lx] = ((bits >> (ly * 8 + lx)) & 1) ? 8 : 0;
            }
            else
            {
                bool punched = false;
                for (int lx = 0; lx < 8; ++lx)
                    w[lx] = (uint8_t)grid.Weight(bx * blockW + lx, y, punched);
            }
        }

        const int ty = y >= 2 ? (y - 2) / 4 : -1, fy = y - (ty * 4 + 2);
        uint8_t* row = destination + (size_t)y * dstWidth * 4;
        for (int tx = -1; tx < grid.blocksX; ++tx)
        {
            const size_t s00 = grid.Slot(tx, ty), s10 = grid.Slot(tx + 1, ty), s01 = grid.Slot(tx, ty + 1),
                         s11 = grid.Slot(tx + 1, ty + 1);
            const int x0 = tx * blockW + blockW / 2;
            const int fxBegin = x0 < 0 ? -x0 : 0, fxEnd = x0 + blockW > outW ? outW - x0 : blockW;
            // Along the row the sum runs linearly from the left pair of blocks to the right one.
            const uint64_t leftA = packedA[s00] * (uint64_t)(4 - fy) + packedA[s01] * (uint64_t)fy;
            const uint64_t rightA = packedA[s10] * (uint64_t)(4 - fy) + packedA[s11] * (uint64_t)fy;
            const uint64_t leftB = packedB[s00] * (uint64_t)(4 - fy) + packedB[s01] * (uint64_t)fy;
            const uint64_t rightB = packedB[s10] * (uint64_t)(4 - fy) + packedB[s11] * (uint64_t)fy;
            for (int fx = fxBegin; fx < fxEnd; ++fx)
            {
                const int x = x0 + fx;
                const uint64_t wl = (uint64_t)(blockW - fx), wr = (uint64_t)fx;
                const uint64_t colourA = to8(leftA * wl + rightA * wr), colourB = to8(leftB * wl + rightB * wr);
                const uint8_t m = weights[x];
                const uint64_t w = m & 0x7F;
                const uint64_t mixed = ((colourA * (8 - w) + colourB * w) >> 3) & kLanes;
                uint32_t pixel = (uint32_t)(mixed & 0xFF) | (uint32_t)((mixed >> 8) & 0xFF00) |
                                 (uint32_t)((mixed >> 16) & 0xFF0000) | (uint32_t)((mixed >> 24) & 0xFF000000);
                if (m & 0x80)
                    pixel &= 0x00FFFFFF;
                memcpy(row + (size_t)x * 4, &pixel, 4);
            }
        }
    }
    return true;
}
