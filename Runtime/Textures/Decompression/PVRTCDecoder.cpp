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
    // The bilinear weights sum to 16 (4 bits) or 32 (2 bits): sums become 8-bit-scaled
    // colour (5 bits << 3) and alpha (4 bits << 4) by a shift.
    const int colourShift = twoBitsPerPixel ? 2 : 1;
    const int alphaShift = twoBitsPerPixel ? 1 : 0;
    const int pixelsX = grid.blocksX * blockW, pixelsY = grid.blocksY * 4;
    const int outW = pixelsX < dstWidth ? pixelsX : dstWidth, outH = pixelsY < dstHeight ? pixelsY : dstHeight;

    // Channels in 16-bit lanes (r, g, b, a), so one multiply weighs all four.
    auto pack = [](const Colour& c) {
        return (uint64_t)c.r | (uint64_t)c.g << 16 | (uint64_t)c.b << 32 | (uint64_t)c.a << 48;
    };
    std::vector<uint64_t> packedA(grid.coloursA.size()), packedB(grid.coloursB.size());
    for (size_t i = 0; i < packedA.size(); ++i)
        packedA[i] = pack(grid.coloursA[i]), packedB[i] = pack(grid.coloursB[i]);

    auto to8 = [&](uint64_t sum, int lane) {
        const int v = (int)((sum >> (16 * lane)) & 0xFFFF);
        const int t = v >> (lane < 3 ? colourShift : alphaShift);
        return lane < 3 ? t + (t >> 5) : t + (t >> 4);
    };

    // Modulation weight of every pixel (bit 7: punched through), block by block.
    std::vector<uint8_t> modulation((size_t)pixelsX * pixelsY);
    for (int by = 0; by < grid.blocksY; ++by)
        for (int bx = 0; bx < grid.blocksX; ++bx)
        {
            const size_t slot = (size_t)by * grid.blocksX + bx;
            const uint32_t bits = grid.modulationWords[slot];
            const bool mode = (grid.colourWords[slot] & 1) != 0;
            for (int ly = 0; ly < 4; ++ly)
                for (int lx = 0; lx < blockW; ++lx)
                {
                    uint8_t w;
                    if (!twoBitsPerPixel)
                    {
                        const int v = (int)((bits >> (2 * (ly * 4 + lx))) & 3);
                        w = !mode ? (uint8_t)kWeights[v] : v == 0 ? 0 : v == 3 ? 8 : v == 2 ? (uint8_t)(4 | 0x80) : 4;
                    }
                    else if (!mode)
                        w = ((bits >> (ly * 8 + lx)) & 1) ? 8 : 0;
                    else
                    {
                        bool punched = false;
                        w = (uint8_t)grid.Weight(bx * blockW + lx, by * 4 + ly, punched);
                    }
                    modulation[(size_t)(by * 4 + ly) * pixelsX + bx * blockW + lx] = w;
                }
        }

    // Tiles between four block centres share their blocks; the first tile row and column
    // start half a block before the image and wrap.
    for (int ty = -1; ty < grid.blocksY; ++ty)
        for (int tx = -1; tx < grid.blocksX; ++tx)
        {
            const size_t s00 = grid.Slot(tx, ty), s10 = grid.Slot(tx + 1, ty), s01 = grid.Slot(tx, ty + 1),
                         s11 = grid.Slot(tx + 1, ty + 1);
            const uint64_t a[4] = {packedA[s00], packedA[s10], packedA[s01], packedA[s11]};
            const uint64_t b[4] = {packedB[s00], packedB[s10], packedB[s01], packedB[s11]};
            const int x0 = tx * blockW + blockW / 2, y0 = ty * 4 + 2;
            for (int fy = 0; fy < 4; ++fy)
            {
                const int y = y0 + fy;
                if (y < 0 || y >= outH)
                    continue;
                for (int fx = 0; fx < blockW; ++fx)
                {
                    const int x = x0 + fx;
                    if (x < 0 || x >= outW)
                        continue;
                    const uint64_t w0 = (uint64_t)((blockW - fx) * (4 - fy)), w1 = (uint64_t)(fx * (4 - fy)),
                                   w2 = (uint64_t)((blockW - fx) * fy), w3 = (uint64_t)(fx * fy);
                    const uint64_t sumA = a[0] * w0 + a[1] * w1 + a[2] * w2 + a[3] * w3;
                    const uint64_t sumB = b[0] * w0 + b[1] * w1 + b[2] * w2 + b[3] * w3;
                    const uint8_t m = modulation[(size_t)y * pixelsX + x];
                    const int w = m & 0x7F;
                    uint8_t* out = destination + ((size_t)y * dstWidth + x) * 4;
                    for (int c = 0; c < 4; ++c)
                        out[c] = (uint8_t)((to8(sumA, c) * (8 - w) + to8(sumB, c) * w) >> 3);
                    if (m & 0x80)
                        out[3] = 0;
                }
            }
        }
    return true;
}
