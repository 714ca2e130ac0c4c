/*
 * Turns 4x4 blocks of ETC colour and EAC alpha into RGBA32 pixels. The image functions pass a Kind
 * to DecodeImage, which walks the source blocks, clips each one to the destination and calls the
 * matching block routine. The colour routines share DecodeColor, which finds the block's mode from
 * its bits; two modes go on to WriteSubBlocks and the other three write their pixels directly. No
 * state is kept between blocks, so each decodes on its own.
 */
#include "Runtime/Textures/Decompression/ETCDecoder.h"

#include <string.h>

namespace
{
    // Small and large magnitude per table; the sign comes from the pixel index in WriteSubBlocks.
    constexpr int kIntensity[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
    constexpr int kDistance[8] = {3, 6, 11, 16, 23, 32, 41, 64};
    // The row is the block's 4-bit table number, the column the pixel's 3-bit index; columns 0-3
    // lower alpha, columns 4-7 raise it or leave it.
    constexpr int kAlphaModifiers[16][8] = {
        {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
        {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},
        {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10}, {-2, -6, -8, -10, 1, 5, 7, 9},
        {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
        {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},  {-4, -6, -8, -9, 3, 5, 7, 8},
        {-3, -5, -7, -9, 2, 4, 6, 8}};

    // Both ends are inclusive: Bits(block, 39, 37) shifts by 37 and masks with 7. A range of all
    // 64 bits would make the mask shift undefined, and the result is cut to 32 bits.
    inline uint32_t Bits(uint64_t v, int high, int low) { return (uint32_t)((v >> low) & ((uint64_t(1) << (high - low + 1)) - 1)); }
    inline uint8_t Clamp255(int v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v); }
    // The Extend functions repeat the top bits below, so that the largest input reaches exactly
    // 255: 15 * 17 = 255, and for 5 bits 31 gives 248 | 7 = 255.
    inline int Extend4(uint32_t v) { return (int)(v * 17); }
    inline int Extend5(uint32_t v) { return (int)((v << 3) | (v >> 2)); }
    inline int Extend6(uint32_t v) { return (int)((v << 2) | (v >> 4)); }
    inline int Extend7(uint32_t v) { return (int)((v << 1) | (v >> 6)); }

    struct Rgb
    {
        // Plain ints, because adding a distance may leave 0..255; the clamp comes only when a
        // pixel is stored.
        int r, g, b;
    };

    // Pixel i = x * 4 + y: its 2-bit index from the two 16-bit planes.
    inline int PixelIndex(uint64_t block, int x, int y)
    {
        // Indices run down the columns, not along the rows: x = 1, y = 2 is i = 6, with its high
        // bit at 22 and its low bit at 6.
        const int i = x * 4 + y;
        return (int)(((block >> (16 + i)) & 1) << 1 | ((block >> i) & 1));
    }

    inline void Put(uint8_t* p, Rgb c, bool writeAlpha, uint8_t alpha)
    {
        p[0] = Clamp255(c.r);
        p[1] = Clamp255(c.g);
        p[2] = Clamp255(c.b);
        if (writeAlpha)
            p[3] = alpha;
    }

    // Individual and differential modes: each sub-block's four colours are made once, then
    // every pixel copies one. punchThrough: index 2 is transparent, index 0 the base colour.
    void WriteSubBlocks(uint64_t block, uint8_t* pixels, int pitch, int columns, int rows, const Rgb base[2], bool flip,
                        bool punchThrough, bool writeAlpha)
    {
        const int table[2] = {(int)Bits(block, 39, 37), (int)Bits(block, 36, 34)};
        uint8_t palette[2][4][4];
        for (int sb = 0; sb < 2; ++sb)
            for (int idx = 0; idx < 4; ++idx)
            {
                // Index bit 0 picks the larger magnitude and bit 1 the minus sign, so table 0
                // gives +2, +8, -2, -8 for indices 0 to 3.
                int m = (idx & 1 ? kIntensity[table[sb]][1] : kIntensity[table[sb]][0]) * (idx & 2 ? -1 : 1);
                if (punchThrough && idx == 0)
                    m = 0;
                uint8_t* c = palette[sb][idx];
                c[0] = Clamp255(base[sb].r + m);
                c[1] = Clamp255(base[sb].g + m);
                c[2] = Clamp255(base[sb].b + m);
                c[3] = 255;
                // Clears colour as well as alpha, so a transparent pixel is black with alpha 0.
                if (punchThrough && idx == 2)
                    memset(c, 0, 4);
            }
        const bool alphaFromPalette = writeAlpha;
        for (int y = 0; y < rows; ++y)
        {
            uint8_t* row = pixels + y * pitch;
            for (int x = 0; x < columns; ++x)
            {
                // With flip the halves lie one above the other (rows 0-1 and 2-3), otherwise side
                // by side.
                const int sb = flip ? (y >= 2) : (x >= 2);
                const uint8_t* c = palette[sb][PixelIndex(block, x, y)];
                if (alphaFromPalette)
                    memcpy(row + x * 4, c, 4);
                else
                    memcpy(row + x * 4, c, 3);
            }
        }
    }

    // punchThrough: the block is an RGBA1 block (its differential bit is the opaque flag).
    // writeAlpha: store A (255, or 0 for transparent pixels); otherwise keep it.
    void DecodeColor(uint64_t block, uint8_t* pixels, int pitch, int columns, int rows, bool punchThrough, bool writeAlpha)
    {
        // In a punch-through block this bit only tells whether it is opaque, so such a block never
        // takes the individual path below.
        const bool diff = Bits(block, 33, 33) != 0;
        const bool opaque = !punchThrough || diff;
        const bool flip = Bits(block, 32, 32) != 0;

        if (!punchThrough && !diff)
        {
            // Individual mode: two 4-bit colours.
            const Rgb base[2] = {{Extend4(Bits(block, 63, 60)), Extend4(Bits(block, 55, 52)), Extend4(Bits(block, 47, 44))},
                                 {Extend4(Bits(block, 59, 56)), Extend4(Bits(block, 51, 48)), Extend4(Bits(block, 43, 40))}};
            WriteSubBlocks(block, pixels, pitch, columns, rows, base, flip, false, writeAlpha);
            return;
        }

        const int r = (int)Bits(block, 63, 59), g = (int)Bits(block, 55, 51), b = (int)Bits(block, 47, 43);
        // Three-bit two's complement: 0..3 stay, 4..7 become -4..-1.
        auto delta = [](uint32_t d) { return (int)(d & 4 ? (int)d - 8 : (int)d); };
        // A second colour outside 0..31 is no colour but the mark of another mode: r = 30 with
        // delta 3 gives 33, hence T mode. Red is tested first, then green, then blue, and the
        // order matters, since a T block may overflow in green or blue too.
        const int r2 = r + delta(Bits(block, 58, 56)), g2 = g + delta(Bits(block, 50, 48)), b2 = b + delta(Bits(block, 42, 40));

        // The first colour's red is split around bit 58: bits 60-59 are its high half, bits 57-56
        // its low half.
        if (r2 < 0 || r2 > 31)
        {
            // T mode.
            const Rgb c1 = {Extend4((Bits(block, 60, 59) << 2) | Bits(block, 57, 56)), Extend4(Bits(block, 55, 52)), Extend4(Bits(block, 51, 48))};
            const Rgb c2 = {Extend4(Bits(block, 47, 44)), Extend4(Bits(block, 43, 40)), Extend4(Bits(block, 39, 36))};
            // Skips bit 33, which is the differential or opaque flag. Bits 35-34 = 2 and bit 32 =
            // 1 make index 5, a distance of 32.
            const int d = kDistance[(Bits(block, 35, 34) << 1) | Bits(block, 32, 32)];
            // The first colour is used as it is, the second also brightened and darkened by d.
            // Entry 2 is replaced by transparent pixels when the block is not opaque.
            const Rgb paint[4] = {c1, {c2.r + d, c2.g + d, c2.b + d}, c2, {c2.r - d, c2.g - d, c2.b - d}};
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < columns; ++x)
                {
                    const int idx = PixelIndex(block, x, y);
                    uint8_t* p = pixels + y * pitch + x * 4;
                    if (!opaque && idx == 2)
                        memset(p, 0, 4);
                    else
                        Put(p, paint[idx], writeAlpha, 255);
                }
            return;
        }
        if (g2 < 0 || g2 > 31)
        {
            // H mode.
            const uint32_t r1 = Bits(block, 62, 59), g1 = (Bits(block, 58, 56) << 1) | Bits(block, 52, 52),
                           b1 = (Bits(block, 51, 51) << 3) | Bits(block, 49, 47);
            const uint32_t rr = Bits(block, 46, 43), gg = Bits(block, 42, 39), bb = Bits(block, 38, 35);
            const Rgb c1 = {Extend4(r1), Extend4(g1), Extend4(b1)}, c2 = {Extend4(rr), Extend4(gg), Extend4(bb)};
            // The order of the two colours supplies the lowest distance bit, so it takes no
            // storage. They compare as 12-bit numbers of unexpanded nibbles: 0x500 against 0x4FF
            // gives 1, and equal colours give 1 as well.
            const uint32_t order = ((r1 << 8) | (g1 << 4) | b1) >= ((rr << 8) | (gg << 4) | bb) ? 1 : 0;
            const int d = kDistance[(Bits(block, 34, 34) << 2) | (Bits(block, 32, 32) << 1) | order];
            const Rgb paint[4] = {{c1.r + d, c1.g + d, c1.b + d}, {c1.r - d, c1.g - d, c1.b - d},
                                  {c2.r + d, c2.g + d, c2.b + d}, {c2.r - d, c2.g - d, c2.b - d}};
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < columns; ++x)
                {
                    const int idx = PixelIndex(block, x, y);
                    uint8_t* p = pixels + y * pitch + x * 4;
                    if (!opaque && idx == 2)
                        memset(p, 0, 4);
                    else
                        Put(p, paint[idx], writeAlpha, 255);
                }
            return;
        }
        if (b2 < 0 || b2 > 31)
        {
            // Planar mode: always opaque.
            const Rgb o = {Extend6(Bits(block, 62, 57)), Extend7((Bits(block, 56, 56) << 6) | Bits(block, 54, 49)),
                           Extend6((Bits(block, 48, 48) << 5) | (Bits(block, 44, 43) << 3) | Bits(block, 41, 39))};
            const Rgb h = {Extend6((Bits(block, 38, 34) << 1) | Bits(block, 32, 32)), Extend7(Bits(block, 31, 25)),
                           Extend6(Bits(block, 24, 19))};
            // o is the colour at pixel (0, 0), h the one at x = 4 and v the one at y = 4, both
            // just outside the block. Each has 6, 7 and 6 bits for red, green and blue.
            const Rgb v = {Extend6(Bits(block, 18, 13)), Extend7(Bits(block, 12, 6)), Extend6(Bits(block, 5, 0))};
            auto plane = [](int x, int y, int o, int h, int v) {
                // Four times the interpolated value, plus 2 for rounding: o = 0, h = 255, v = 0 at
                // x = 3, y = 0 gives 767, and 767 >> 2 is 191.
                const int n = x * (h - o) + y * (v - o) + 4 * o + 2;
                return n < 0 ? 0 : n >= 1024 ? 255 : n >> 2;
            };
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < columns; ++x)
                    Put(pixels + y * pitch + x * 4, {plane(x, y, o.r, h.r, v.r), plane(x, y, o.g, h.g, v.g), plane(x, y, o.b, h.b, v.b)},
                        writeAlpha, 255);
            return;
        }

        // Differential mode.
        const Rgb base[2] = {{Extend5((uint32_t)r), Extend5((uint32_t)g), Extend5((uint32_t)b)},
                             {Extend5((uint32_t)r2), Extend5((uint32_t)g2), Extend5((uint32_t)b2)}};
        // Here r2, g2 and b2 have all passed the 0..31 tests, so the casts to unsigned above lose
        // nothing.
        WriteSubBlocks(block, pixels, pitch, columns, rows, base, flip, !opaque, writeAlpha);
    }

    // The first byte lands in bits 63-56 whatever the CPU's byte order. Eight bytes are read
    // without a check, so the caller tests the size first.
    inline uint64_t ReadBlock(const uint8_t* p)
    {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = (v << 8) | p[i];
        return v;
    }

    enum class Kind
    {
        kRGB,
        kRGBA1,
        kRGBA8
    };

    void DecodeImage(Kind kind, uint8_t* dst, const uint8_t* src, size_t sourceBytes, int srcWidth, int srcHeight, int dstWidth, int dstHeight)
    {
        if (dst == nullptr || srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0)
            return;
        const size_t blockBytes = kind == Kind::kRGBA8 ? 16 : 8;
        // Rounded up, so a width of 5 takes two blocks.
        const int blocksX = (srcWidth + 3) / 4, blocksY = (srcHeight + 3) / 4;
        const int pitch = dstWidth * 4;
        // Advanced in the loop header, so that the continue statements below still step over a
        // skipped block's bytes.
        size_t offset = 0;
        for (int by = 0; by < blocksY; ++by)
            for (int bx = 0; bx < blocksX; ++bx, offset += blockBytes)
            {
                // For dstWidth = 6, block 1 keeps 2 columns and block 2 gets -2 and is skipped.
                // Clipping follows the destination alone: pixels past srcWidth within the last
                // block are stored if they fit.
                const int columns = dstWidth - 4 * bx < 4 ? dstWidth - 4 * bx : 4;
                const int rows = dstHeight - 4 * by < 4 ? dstHeight - 4 * by : 4;
                if (columns <= 0 || rows <= 0)
                    continue;
                uint8_t* out = dst + (size_t)by * 4 * pitch + (size_t)bx * 16;
                // A block that is only partly there counts as absent; its pixels are cleared,
                // alpha included.
                if (src == nullptr || offset + blockBytes > sourceBytes)
                {
                    for (int y = 0; y < rows; ++y)
                        memset(out + y * pitch, 0, (size_t)columns * 4);
                    continue;
                }
                const uint8_t* p = src + offset;
                switch (kind)
                {
                    case Kind::kRGB: DecodeETCRGBBlock(ReadBlock(p), out, pitch, columns, rows); break;
                    case Kind::kRGBA1: DecodeETCRGBA1Block(ReadBlock(p), out, pitch, columns, rows); break;
                    case Kind::kRGBA8:
                        // The alpha half comes first in the 16 bytes. The colour call leaves byte
                        // 3 of each pixel alone and the alpha call writes nothing else, so neither
                        // undoes the other.
                        DecodeETCColorBlock(ReadBlock(p + 8), out, pitch, columns, rows);
                        DecodeEACAlphaBlock(ReadBlock(p), out, pitch, columns, rows);
                        break;
                }
            }
    }
}

void DecodeETCRGBBlock(uint64_t block, uint8_t* pixels, int pitch, int columns, int rows)
{
    DecodeColor(block, pixels, pitch, columns, rows, false, true);
}

void DecodeETCRGBA1Block(uint64_t block, uint8_t* pixels, int pitch, int columns, int rows)
{
    DecodeColor(block, pixels, pitch, columns, rows, true, true);
}

void DecodeETCColorBlock(uint64_t block, uint8_t* pixels, int pitch, int columns, int rows)
{
    DecodeColor(block, pixels, pitch, columns, rows, false, false);
}

void DecodeEACAlphaBlock(uint64_t block, uint8_t* pixels, int pitch, int columns, int rows)
{
    const int base = (int)Bits(block, 63, 56), multiplier = (int)Bits(block, 55, 52), table = (int)Bits(block, 51, 48);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
        {
            // Indices are packed from bit 47 downwards, column by column: pixel (0, 0) uses bits
            // 47-45, pixel (3, 3) bits 2-0.
            const int idx = (int)Bits(block, 47 - 3 * (x * 4 + y), 45 - 3 * (x * 4 + y));
            // Base 128, multiplier 2, table 0 and index 3 give 128 - 15 * 2 = 98. A multiplier of
            // 0 leaves the base everywhere.
            pixels[y * pitch + x * 4 + 3] = Clamp255(base + kAlphaModifiers[table][idx] * multiplier);
        }
}

void DecodeETCRGBImage(uint8_t* dst, const uint8_t* src, size_t sourceBytes, int srcWidth, int srcHeight, int dstWidth, int dstHeight)
{
    DecodeImage(Kind::kRGB, dst, src, sourceBytes, srcWidth, srcHeight, dstWidth, dstHeight);
}

void DecodeETCRGBA1Image(uint8_t* dst, const uint8_t* src, size_t sourceBytes, int srcWidth, int srcHeight, int dstWidth, int dstHeight)
{
    DecodeImage(Kind::kRGBA1, dst, src, sourceBytes, srcWidth, srcHeight, dstWidth, dstHeight);
}

void DecodeETCRGBA8Image(uint8_t* dst, const uint8_t* src, size_t sourceBytes, int srcWidth, int srcHeight, int dstWidth, int dstHeight)
{
    DecodeImage(Kind::kRGBA8, dst, src, sourceBytes, srcWidth, srcHeight, dstWidth, dstHeight);
}
