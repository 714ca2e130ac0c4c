/*
 * Processes single rows of pixels (format conversion, point and bilinear sampling, clearing,
 * swapping) with templates instantiated per format or pixel size and picked at run time from
 * constexpr tables. DescOf supplies the channel layouts that the conversion templates read as
 * compile-time constants. A caller asks one of the Get functions for a routine, or has
 * MakeRowConverter set up a RowConverter, and then passes one BlitRowJob per row. Pairs without a
 * direct route go through format 5, which every integer format can be converted to and from. The
 * tables are constants, so the state carried between rows is the RowConverter's temporary buffer.
 */
#include "Runtime/Textures/Image/BlitterRows.h"

#include <string.h>

#include <array>

#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Memory/MemoryManager.h"

// [SECTION] Descriptors
namespace
{
    constexpr PixelChannelDesc kNone = {0, 0, 0};
    // The mask is the field in place: I(5, 11) gives 31 << 11 = 0xF800. I(8, 24) reaches the sign
    // bit, so that mask is negative as an int32_t. The conversion code works from bits and shift
    // and does not read it.
    constexpr PixelChannelDesc I(int bits, int shift) { return {bits, shift, ((1 << bits) - 1) << shift}; }
    // For float and half formats bits is only a presence flag and shift is a component index, not
    // a bit position; readers multiply it by 2 or 4 to get a byte offset.
    constexpr PixelChannelDesc F(int index) { return {1, index, 1 << index}; }
    constexpr PixelFormatDesc Int(int bytes, PixelChannelDesc a, PixelChannelDesc r, PixelChannelDesc g, PixelChannelDesc b)
    {
        return {1, 0, 0, bytes, a, r, g, b};
    }
    constexpr PixelFormatDesc Flt(int bytes, PixelChannelDesc a, PixelChannelDesc r, PixelChannelDesc g, PixelChannelDesc b)
    {
        return {0, 1, 0, bytes, a, r, g, b};
    }
    constexpr PixelFormatDesc Hlf(int bytes, PixelChannelDesc a, PixelChannelDesc r, PixelChannelDesc g, PixelChannelDesc b)
    {
        return {0, 0, 1, bytes, a, r, g, b};
    }

    constexpr PixelFormatDesc kRGBA32Desc = Int(4, I(8, 24), I(8, 0), I(8, 8), I(8, 16));

    // Shifts count from the low end of a little-endian pixel word, so shift 0 is the first byte in
    // memory: format 5 stores A, R, G, B in that order and format 4 stores R, G, B, A. The
    // function is constexpr because the row templates evaluate it on their format arguments. An
    // unlisted number silently gets format 4's layout instead of failing to compile.
    constexpr PixelFormatDesc DescOf(int format)
    {
        switch (format)
        {
            case 1: return Int(1, I(8, 0), kNone, kNone, kNone);
            case 2: return Int(2, I(4, 12), I(4, 8), I(4, 4), I(4, 0));
            case 3: return Int(3, kNone, I(8, 0), I(8, 8), I(8, 16));
            case 4: return kRGBA32Desc;
            case 5: return Int(4, I(8, 0), I(8, 8), I(8, 16), I(8, 24));
            case 7: return Int(2, kNone, I(5, 11), I(6, 5), I(5, 0));
            case 8: return Int(3, kNone, I(8, 16), I(8, 8), I(8, 0));
            case 13: return Int(2, I(4, 0), I(4, 12), I(4, 8), I(4, 4));
            case 14: return Int(4, I(8, 24), I(8, 16), I(8, 8), I(8, 0));
            case 62: return Int(2, kNone, I(8, 8), I(8, 0), kNone);
            case 63: return Int(1, kNone, I(8, 0), kNone, kNone);
            case 1000: return Int(4, I(8, 0), I(8, 24), I(8, 16), I(8, 8));
            case 15: return Hlf(2, kNone, F(0), kNone, kNone);
            case 16: return Hlf(4, kNone, F(0), F(1), kNone);
            case 17: return Hlf(8, F(3), F(0), F(1), F(2));
            case 18: return Flt(4, kNone, F(0), kNone, kNone);
            case 19: return Flt(8, kNone, F(0), F(1), kNone);
            case 23: return Flt(12, kNone, F(0), F(1), F(2));
            case 20: return Flt(16, F(3), F(0), F(1), F(2));
            case 6: return Flt(16, F(0), F(1), F(2), F(3));
            default: return kRGBA32Desc;
        }
    }

    // These cases must stay the same set as the cases of DescOf and the entries of kDescFormats.
    // DescOf's fallback hides a missing entry, so a format added in one place only would report
    // the wrong answer here or the wrong layout there.
    constexpr bool HasOwnDesc(int format)
    {
        switch (format)
        {
            case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 13: case 14: case 15: case 16:
            case 17: case 18: case 19: case 20: case 23: case 62: case 63: case 1000:
                return true;
            default:
                return false;
        }
    }

    // The order matters at one place: format 4 must stay at index 3, because GetPixelFormatDesc
    // returns that slot as its fallback.
    constexpr int kDescFormats[] = {1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16, 17, 18, 19, 20, 23, 62, 63, 1000};
    struct DescSlot
    {
        int format;
        PixelFormatDesc desc;
    };
    constexpr std::array<DescSlot, std::size(kDescFormats)> kDescTable = [] {
        std::array<DescSlot, std::size(kDescFormats)> t{};
        for (size_t i = 0; i < std::size(kDescFormats); ++i)
            t[i] = {kDescFormats[i], DescOf(kDescFormats[i])};
        return t;
    }();
}

// Linear search over twenty slots. The returned reference points into a constant table with static
// storage, so callers may keep it.
const PixelFormatDesc& GetPixelFormatDesc(TextureFormat format)
{
    for (const DescSlot& slot : kDescTable)
        if (slot.format == format)
            return slot.desc;
    return kDescTable[3].desc;  // format 4
}

bool HasOwnPixelFormatDesc(TextureFormat format) { return HasOwnDesc(format); }

// [SECTION] Luminance table (built at compile time, so concurrent first blits cannot race)
namespace
{
    // Each product is truncated separately, so the three entries for 255 are 76, 149 and 29 and
    // add up to 254. White therefore becomes grey 254, and the sum of three lookups can't overflow
    // a byte.
    constexpr std::array<LuminanceEntry, 256> kLuminance = [] {
        std::array<LuminanceEntry, 256> t{};
        for (int v = 0; v < 256; ++v)
            t[v] = {(uint8_t)((float)v * 0.299f), (uint8_t)((float)v * 0.587f), (uint8_t)((float)v * 0.114f)};
        return t;
    }();
    static_assert(kLuminance[255].r == 76 && kLuminance[255].g == 149 && kLuminance[255].b == 29);
}

const LuminanceEntry* GetLuminanceTable() { return kLuminance.data(); }

// [SECTION] Pixel loads and stores
namespace
{
    // Builds the pixel word with the first byte lowest, which is what the descriptor shifts
    // expect. The four-byte case copies in the host's byte order, so it agrees with the shorter
    // ones on a little-endian host. Going through bytes or memcpy means p needs no alignment.
    template <int Bytes>
    inline uint32_t Load(const uint8_t* p)
    {
        if constexpr (Bytes == 1)
            return p[0];
        else if constexpr (Bytes == 2)
            return (uint32_t)p[0] | ((uint32_t)p[1] << 8);
        else if constexpr (Bytes == 3)
            return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16);
        else
        {
            uint32_t w;
            memcpy(&w, p, 4);
            return w;
        }
    }

    // The inverse of Load for the same size. Bits of w above the pixel size are dropped, and
    // exactly Bytes bytes are written, so a three-byte store leaves the next pixel alone.
    template <int Bytes>
    inline void Store(uint8_t* p, uint32_t w)
    {
        if constexpr (Bytes == 1)
            p[0] = (uint8_t)w;
        else if constexpr (Bytes == 2)
        {
            p[0] = (uint8_t)w;
            p[1] = (uint8_t)(w >> 8);
        }
        else if constexpr (Bytes == 3)
        {
            p[0] = (uint8_t)w;
            p[1] = (uint8_t)(w >> 8);
            p[2] = (uint8_t)(w >> 16);
        }
        else
            memcpy(p, &w, 4);
    }

    // Grey rows have no entry in DescOf and would get the four-byte layout of format 4, so
    // ConvertIntegerRow tests for this number and sets size and channels itself.
    constexpr int kGreyRows = 1001;

    // Repeats the top bits in the freed low bits so that full scale stays full scale: 5-bit 31
    // becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132, while 4-bit 10 becomes 170. Widths other
    // than 4, 5, 6 and 8 give 0.
    template <int Bits>
    inline uint32_t Widen(uint32_t v)
    {
        if constexpr (Bits == 8)
            return v;
        else if constexpr (Bits == 4)
            return v * 17;
        else if constexpr (Bits == 5)
            return (v << 3) | (v >> 2);
        else if constexpr (Bits == 6)
            return (v << 2) | (v >> 4);
        else
            return 0;
    }

    template <PixelChannelDesc C>
    inline uint32_t ReadChannel(uint32_t w, uint32_t absent)
    {
        if constexpr (C.bits == 0)
            return absent;
        else
            return Widen<C.bits>((w >> C.shift) & ((1u << C.bits) - 1));
    }

    // Truncates rather than rounds. This exactly undoes Widen: 5-bit 16 widens to 132, and 132 >>
    // 3 is 16 again, so going through 8 bits loses nothing for a channel that keeps its width.
    template <PixelChannelDesc C>
    inline uint32_t WriteChannel(uint32_t v8)
    {
        if constexpr (C.bits == 0)
            return 0;
        else
            return (v8 >> (8 - C.bits)) << C.shift;
    }

    // Widen every channel to 8 bits, fill absent ones (alpha 255; colour 0, or the grey
    // value for 1001) and keep the top bits of each destination channel.
    template <int S, int D>
    void ConvertIntegerRow(const BlitRowJob& job)
    {
        // Format 63 only stands in here so that the descriptor expression is valid for grey rows;
        // its channels are not used, since the grey branches below bypass them.
        constexpr PixelFormatDesc s = DescOf(S == kGreyRows ? 63 : S);
        constexpr PixelFormatDesc d = DescOf(D == kGreyRows ? 63 : D);
        constexpr int sb = S == kGreyRows ? 1 : s.bytesPerPixel;
        constexpr int db = D == kGreyRows ? 1 : d.bytesPerPixel;
        // Locals the stores cannot alias, so the loop can be vectorised.
        const uint8_t* __restrict src = job.source;
        uint8_t* __restrict dst = job.destination;
        const uint64_t count = job.count;
        const LuminanceEntry* lum = kLuminance.data();
        for (uint64_t i = 0; i < count; ++i, src += sb, dst += db)
        {
            const uint32_t w = Load<sb>(src);
            uint32_t a, r, g, b;
            if constexpr (S == kGreyRows)
            {
                a = 255;
                r = g = b = w;
            }
            else
            {
                // Example for 5 to 7: bytes FF 80 40 20 read as a 255, r 128, g 64, b 32. They are
                // stored as (16 << 11) | (16 << 5) | 4 = 0x8204, and alpha vanishes because format
                // 7 has no such channel.
                a = ReadChannel<s.a>(w, 255);
                r = ReadChannel<s.r>(w, 0);
                g = ReadChannel<s.g>(w, 0);
                b = ReadChannel<s.b>(w, 0);
            }
            // Grey 128 gives 38 + 75 + 14 = 127, so even a grey input can come out one lower
            // because of the truncated table entries.
            if constexpr (D == kGreyRows)
                Store<1>(dst, (uint32_t)(uint8_t)(lum[r].r + lum[g].g + lum[b].b));
            else
                Store<db>(dst, WriteChannel<d.a>(a) | WriteChannel<d.r>(r) | WriteChannel<d.g>(g) | WriteChannel<d.b>(b));
        }
    }

    // [SECTION] Point sampling by pixel size
    template <int Bytes>
    void PointSampleRow(const BlitRowJob& job)
    {
        // Unsigned on purpose: a negative xStep is added modulo 2^32, which walks the row
        // backwards without signed overflow. From 0x00038000 with a step of -0x10000 the position
        // becomes 0x00028000, so column 3 is followed by column 2. Nothing is clamped here, so the
        // job must keep each position inside the source row.
        uint32_t x = job.x;
        uint8_t* dst = job.destination;
        for (uint64_t i = 0; i < job.count; ++i, dst += Bytes, x += (uint32_t)job.xStep)
        {
            const uint8_t* p = job.source + (size_t)(x >> 16) * Bytes;
            if constexpr (Bytes == 3)
            {
                memcpy(dst, p, 2);
                dst[2] = p[2];
            }
            else
                memcpy(dst, p, Bytes);
        }
    }

    // With width 4, column 2 pairs with 3 and column 3 pairs with itself. Only the neighbour is
    // clamped; the column c must already be inside the row.
    inline uint32_t NextColumn(uint32_t c, uint32_t width) { return c + 1 < width ? c + 1 : c; }

    // [SECTION] Integer bilinear kernels: h = (p0 (N - fx) + p1 fx) >> F per row, then the
    // same vertically, truncating after each step.
    template <int Bytes>
    void BilinearBytesRow(const BlitRowJob& job)  // one and three bytes, each byte a channel
    {
        // Keeps the top 8 of the 16 fraction bits, so the weight runs from 0 to 255 and never
        // reaches 256. A weight of 0 returns the first row unchanged.
        const uint32_t fy = job.fraction >> 8;
        uint32_t x = job.x;
        uint8_t* dst = job.destination;
        for (uint64_t i = 0; i < job.count; ++i, dst += Bytes, x += (uint32_t)job.xStep)
        {
            const uint32_t c = x >> 16;
            const uint32_t c1 = NextColumn(c, job.sourceWidth);
            const uint32_t fx = (x >> 8) & 255;
            const uint8_t* a = job.source + (size_t)c * Bytes;
            const uint8_t* b = job.source + (size_t)c1 * Bytes;
            const uint8_t* d = job.source2 + (size_t)c * Bytes;
            const uint8_t* e = job.source2 + (size_t)c1 * Bytes;
            for (int k = 0; k < Bytes; ++k)
            {
                // The two weights add up to 256, so a byte result can't exceed 255. Values 100 and
                // 200 with fx 128 give (12800 + 25600) >> 8 = 150.
                const uint32_t h0 = (a[k] * (256 - fx) + b[k] * fx) >> 8;
                const uint32_t h1 = (d[k] * (256 - fx) + e[k] * fx) >> 8;
                dst[k] = (uint8_t)((h0 * (256 - fy) + h1 * fy) >> 8);
            }
        }
    }

    // Lane-packed: a pixel spread into lanes with spare bits over `mask`, so one multiply
    // interpolates several channels.
    struct Lanes4Byte
    {
        // Bytes 0 and 2 go in one word and bytes 1 and 3 in the other, each with 8 free bits above
        // it. The largest product, 255 * 256 = 65280, still fits its 16-bit lane, so no carry
        // reaches the next channel.
        static constexpr int F = 8, kBytes = 4;
        static constexpr uint32_t kMask = 0x00FF00FF;
        static uint32_t Lo(uint32_t w) { return w & kMask; }
        static uint32_t Hi(uint32_t w) { return (w >> 8) & kMask; }
        static uint32_t Join(uint32_t lo, uint32_t hi) { return lo | (hi << 8); }
    };
    struct Lanes565
    {
        static constexpr int F = 5, kBytes = 2;
        static constexpr uint32_t kMask = 0x07E0F81F;  // R 11-15, B 0-4, G 21-26
        // Copying the word up by 16 moves green clear of red and blue. Blue then has six free bits
        // above it and red and green five each, which is just enough for weights adding up to 32;
        // a larger F would let channels run into each other.
        static uint32_t Lo(uint32_t w) { return (w | (w << 16)) & kMask; }
        // One word holds every channel of this format, so the second interpolation runs on zeros
        // and Join ignores its result.
        static uint32_t Hi(uint32_t) { return 0; }
        static uint32_t Join(uint32_t lo, uint32_t) { return (lo & 0xF81F) | ((lo >> 16) & 0x07E0); }
    };
    struct Lanes4444
    {
        static constexpr int F = 4, kBytes = 2;
        static constexpr uint32_t kMask = 0x0F0F0F0F;  // nibbles 0, 2 low; 1, 3 moved up by 12
        // Gives each nibble a byte of its own: 0xABCD becomes 0x0A0C0B0D, and Join turns it back
        // into 0xABCD. The four spare bits suit weights adding up to 16, since 15 * 16 = 240 stays
        // within a byte.
        static uint32_t Lo(uint32_t w) { return ((w & 0x0F0F) | ((w & 0xF0F0) << 12)) & kMask; }
        static uint32_t Hi(uint32_t) { return 0; }
        static uint32_t Join(uint32_t lo, uint32_t) { return (lo & 0x0F0F) | ((lo >> 12) & 0xF0F0); }
    };

    // f must be below N. The shift pushes the fraction bits of a higher lane into the spare bits
    // of the lane beneath, so the mask is needed after every step, before the result is multiplied
    // again. Red 31 and 0 with f = 8 in Lanes565 gives (31 * 24) >> 5 = 23.
    template <class L>
    inline uint32_t Lerp(uint32_t p0, uint32_t p1, uint32_t f)
    {
        constexpr uint32_t N = 1u << L::F;
        return ((p0 * (N - f) + p1 * f) >> L::F) & L::kMask;
    }

    template <class L>
    void BilinearLanesRow(const BlitRowJob& job)
    {
        // The weight has only as many bits as the lanes have room for: a fraction of 0x8000
        // becomes 128 of 256, 16 of 32 or 8 of 16. Packed 16-bit formats therefore blend in
        // coarser steps than byte formats.
        const uint32_t fy = job.fraction >> (16 - L::F);
        uint32_t x = job.x;
        uint8_t* dst = job.destination;
        for (uint64_t i = 0; i < job.count; ++i, dst += L::kBytes, x += (uint32_t)job.xStep)
        {
            const uint32_t c = x >> 16;
            const uint32_t c1 = NextColumn(c, job.sourceWidth);
            const uint32_t fx = (x >> (16 - L::F)) & ((1u << L::F) - 1);
            const uint32_t a = Load<L::kBytes>(job.source + (size_t)c * L::kBytes);
            const uint32_t b = Load<L::kBytes>(job.source + (size_t)c1 * L::kBytes);
            const uint32_t d = Load<L::kBytes>(job.source2 + (size_t)c * L::kBytes);
            const uint32_t e = Load<L::kBytes>(job.source2 + (size_t)c1 * L::kBytes);
            const uint32_t lo = Lerp<L>(Lerp<L>(L::Lo(a), L::Lo(b), fx), Lerp<L>(L::Lo(d), L::Lo(e), fx), fy);
            const uint32_t hi = Lerp<L>(Lerp<L>(L::Hi(a), L::Hi(b), fx), Lerp<L>(L::Hi(d), L::Hi(e), fx), fy);
            Store<L::kBytes>(dst, L::Join(lo, hi));
        }
    }

    // [SECTION] Clears and row swaps
    template <int Bytes>
    void ClearRow(const BlitRowJob& job)
    {
        // These two job fields carry bit patterns here, not a position and a fraction. The value
        // is ORed in, so it should have no bits inside keep. With keep 0xF000 and value 0x0456, a
        // two-byte pixel 0xF123 becomes 0xF456; with keep 0 this is a plain fill.
        const uint32_t value = job.x, keep = job.fraction;
        uint8_t* p = job.destination;
        for (uint64_t i = 0; i < job.count; ++i, p += Bytes)
            Store<Bytes>(p, value | (Load<Bytes>(p) & keep));
    }

    template <int Bytes>
    void SwapRow(const BlitRowJob& job)
    {
        uint8_t* a = job.destination;
        // The swap writes to both rows, so source must point to writable memory despite its const
        // type. The rows must not overlap.
        uint8_t* b = const_cast<uint8_t*>(job.source);
        for (uint64_t i = 0; i < job.count; ++i, a += Bytes, b += Bytes)
        {
            uint8_t t[4];
            memcpy(t, a, Bytes);
            memcpy(a, b, Bytes);
            memcpy(b, t, Bytes);
        }
    }
}

// [SECTION] Float and half routines
namespace
{
    // The position in this list is the index into kToFloat, kFromFloat, kFloatBilinear and both
    // sides of kFloatConversions, so a change of order has to be made in each of those tables too.
    constexpr int kFloatList[8] = {18, 19, 23, 20, 6, 15, 16, 17};

    // The index counts components, not bytes, and comes from a descriptor's shift field. memcpy is
    // used because pixel rows give no alignment guarantee.
    inline float ReadComponent(const uint8_t* p, int index, bool half)
    {
        if (half)
        {
            uint16_t h;
            memcpy(&h, p + index * 2, 2);
            return HalfToFloat(h);
        }
        float f;
        memcpy(&f, p + index * 4, 4);
        return f;
    }

    // Bits of one component, for same-kind copies.
    template <bool Half>
    inline void CopyComponent(uint8_t* dst, int di, const uint8_t* src, int si)
    {
        // Moves the raw bits without converting, so values pass through exactly, NaN payloads
        // included.
        constexpr int n = Half ? 2 : 4;
        memcpy(dst + di * n, src + si * n, n);
    }

    inline uint8_t FloatToByte(float x)
    {
        // Written as a negated comparison because every comparison with NaN is false, so NaN lands
        // here and never reaches the integer cast.
        if (!(x >= 0.0f))  // negative or NaN
            return 0;
        // Clamping at 1 also catches infinity. Adding 0.5 rounds to nearest: 0.5 becomes 128, and
        // 1.0 gives 255.5, which truncates to 255.
        return (uint8_t)(unsigned)((x < 1.0f ? x : 1.0f) * 255.0f + 0.5f);
    }

    constexpr float kByteToFloat = __builtin_bit_cast(float, 0x3B808081u);

    template <int D>
    void ARGB32ToFloatRow(const BlitRowJob& job)
    {
        constexpr PixelFormatDesc d = DescOf(D);
        const uint8_t* src = job.source;
        uint8_t* dst = job.destination;
        // The order matters: k is both the channel number here and the byte offset in the format 5
        // source pixel.
        const PixelChannelDesc ch[4] = {d.a, d.r, d.g, d.b};  // A, R, G, B: the bytes of format 5
        for (uint64_t i = 0; i < job.count; ++i, src += 4, dst += d.bytesPerPixel)
            for (int k = 0; k < 4; ++k)
            {
                // A channel the destination lacks is dropped, such as the alpha of format 5 when
                // writing format 23.
                if (!ch[k].bits)
                    continue;
                const float v = (float)src[k] * kByteToFloat;
                if constexpr (d.isHalf)
                {
                    const uint16_t h = FloatToHalfRound(v);
                    memcpy(dst + ch[k].shift * 2, &h, 2);
                }
                else
                    memcpy(dst + ch[k].shift * 4, &v, 4);
            }
    }

    template <int S>
    void FloatToARGB32Row(const BlitRowJob& job)
    {
        constexpr PixelFormatDesc s = DescOf(S);
        const uint8_t* src = job.source;
        uint8_t* dst = job.destination;
        // In the same byte order as the format 5 destination. A missing channel becomes 255,
        // colour included, so format 18 yields 255, R, 255, 255. The integer conversions differ
        // here: they fill a missing colour with 0.
        const PixelChannelDesc ch[4] = {s.a, s.r, s.g, s.b};
        for (uint64_t i = 0; i < job.count; ++i, src += s.bytesPerPixel, dst += 4)
            for (int k = 0; k < 4; ++k)
                dst[k] = ch[k].bits ? FloatToByte(ReadComponent(src, ch[k].shift, s.isHalf)) : 255;
    }

    template <int S, int D>
    void FloatToFloatRow(const BlitRowJob& job)
    {
        constexpr PixelFormatDesc s = DescOf(S), d = DescOf(D);
        const uint8_t* src = job.source;
        uint8_t* dst = job.destination;
        const PixelChannelDesc sc[4] = {s.a, s.r, s.g, s.b};
        const PixelChannelDesc dc[4] = {d.a, d.r, d.g, d.b};
        for (uint64_t i = 0; i < job.count; ++i, src += s.bytesPerPixel, dst += d.bytesPerPixel)
            for (int k = 0; k < 4; ++k)
            {
                if (!dc[k].bits)
                    continue;
                // When both sides are float or both are half, the component is copied bit for bit,
                // even if its index changes, as between formats 6 and 20.
                if (sc[k].bits && s.isHalf == d.isHalf)
                {
                    CopyComponent<(bool)d.isHalf>(dst, dc[k].shift, src, sc[k].shift);
                    continue;
                }
                // Missing channels become 1.0, colours as well as alpha, which matches the 255
                // that FloatToARGB32Row writes.
                const float v = sc[k].bits ? ReadComponent(src, sc[k].shift, s.isHalf) : 1.0f;
                if constexpr (d.isHalf)
                {
                    // 0x3C00 is 1.0 as an IEEE half, the same fill value as the float case.
                    const uint16_t h = sc[k].bits ? FloatToHalfRound(v) : (uint16_t)0x3C00;
                    memcpy(dst + dc[k].shift * 2, &h, 2);
                }
                else
                    memcpy(dst + dc[k].shift * 4, &v, 4);
            }
    }

    template <int S>
    void FloatBilinearRow(const BlitRowJob& job)
    {
        constexpr PixelFormatDesc s = DescOf(S);
        // Counts stored components and ignores which channel each one is, since every component is
        // blended the same way and source and destination share the format.
        constexpr int components = s.isHalf ? s.bytesPerPixel / 2 : s.bytesPerPixel / 4;
        // Float kernels take the vertical weight from fractionFloat; setting only the integer
        // fraction field would leave them sampling the upper row.
        const float fy = job.fractionFloat;
        uint32_t x = job.x;
        uint8_t* dst = job.destination;
        for (uint64_t i = 0; i < job.count; ++i, dst += s.bytesPerPixel, x += (uint32_t)job.xStep)
        {
            const uint32_t c = x >> 16;
            const uint32_t c1 = NextColumn(c, job.sourceWidth);
            // Uses all 16 fraction bits: 0x8000 gives 0.5, and the largest value stays below 1.
            // The integer kernels keep at most 8 of these bits.
            const float fx = (float)(x & 0xFFFF) * (1.0f / 65536.0f);
            const uint8_t* pa = job.source + (size_t)c * s.bytesPerPixel;
            const uint8_t* pb = job.source + (size_t)c1 * s.bytesPerPixel;
            const uint8_t* pd = job.source2 + (size_t)c * s.bytesPerPixel;
            const uint8_t* pe = job.source2 + (size_t)c1 * s.bytesPerPixel;
            for (int k = 0; k < components; ++k)
            {
                float a, b, d, e;
                if constexpr (s.isHalf)
                {
                    uint16_t h[4];
                    memcpy(&h[0], pa + k * 2, 2);
                    memcpy(&h[1], pb + k * 2, 2);
                    memcpy(&h[2], pd + k * 2, 2);
                    memcpy(&h[3], pe + k * 2, 2);
                    a = HalfToFloatTableFree(h[0]);
                    b = HalfToFloatTableFree(h[1]);
                    d = HalfToFloatTableFree(h[2]);
                    e = HalfToFloatTableFree(h[3]);
                }
                else
                {
                    memcpy(&a, pa + k * 4, 4);
                    memcpy(&b, pb + k * 4, 4);
                    memcpy(&d, pd + k * 4, 4);
                    memcpy(&e, pe + k * 4, 4);
                }
                const float top = (1.0f - fx) * a + fx * b;
                const float bottom = (1.0f - fx) * d + fx * e;
                const float out = (1.0f - fy) * top + fy * bottom;
                if constexpr (s.isHalf)
                {
                    const uint16_t h = FloatToHalfTruncate(out);
                    memcpy(dst + k * 2, &h, 2);
                }
                else
                    memcpy(dst + k * 4, &out, 4);
            }
        }
    }

    // [SECTION] Tables
    constexpr int kIntegerList[13] = {-1, 1001, 1, 7, 3, -1, 2, 5, 8, 1000, 13, 14, 4};

    // The list marks its empty positions with -1, so searching for -1 finds position 0 instead of
    // failing. Callers that may receive -1 rule it out before calling.
    constexpr int IntegerPosition(int format)
    {
        for (int i = 0; i < 13; ++i)
            if (kIntegerList[i] == format)
                return i;
        return -1;
    }

    constexpr int FloatPosition(int format)
    {
        for (int i = 0; i < 8; ++i)
            if (kFloatList[i] == format)
                return i;
        return -1;
    }

    using IntegerTable = std::array<std::array<BlitRowFunction, 13>, 13>;

    // Stores one instantiation per destination in the row of source S. A format that isn't in
    // kIntegerList would index with -1, which stops the constant evaluation of the table, so the
    // mistake shows up at compile time.
    template <int S, int... Ds>
    constexpr void AddRoutes(IntegerTable& t)
    {
        ((t[IntegerPosition(S)][IntegerPosition(Ds)] = &ConvertIntegerRow<S, Ds>), ...);
    }

    // Every source has a route to format 5, and format 5 has a route to each of the other ten.
    // MakeRowConverter's two-step path depends on this, so a new integer format needs both routes.
    // The diagonal is null because equal formats are copied by point sampling.
    constexpr IntegerTable kIntegerConversions = [] {
        IntegerTable t{};
        AddRoutes<1001, 7, 3, 2, 5>(t);
        AddRoutes<1, 5>(t);
        AddRoutes<7, 1001, 3, 2, 5, 8>(t);
        AddRoutes<3, 1001, 7, 2, 5>(t);
        AddRoutes<2, 1001, 7, 3, 5, 1000>(t);
        AddRoutes<5, 1001, 1, 7, 3, 2, 8, 1000, 13, 14, 4>(t);
        AddRoutes<8, 5>(t);
        AddRoutes<1000, 5>(t);
        AddRoutes<13, 5, 1000>(t);
        AddRoutes<14, 5, 1000>(t);
        AddRoutes<4, 5, 1000>(t);
        return t;
    }();

    constexpr BlitRowFunction kPointSample[4] = {&PointSampleRow<1>, &PointSampleRow<2>, &PointSampleRow<3>, &PointSampleRow<4>};
    constexpr BlitRowFunction kClear[4] = {&ClearRow<1>, &ClearRow<2>, &ClearRow<3>, &ClearRow<4>};
    constexpr BlitRowFunction kSwap[4] = {&SwapRow<1>, &SwapRow<2>, &SwapRow<3>, &SwapRow<4>};

    // By integer-list position.
    constexpr BlitRowFunction kIntegerBilinear[13] = {
        nullptr,                        // empty
        &BilinearBytesRow<1>,           // 1001
        &BilinearBytesRow<1>,           // 1
        &BilinearLanesRow<Lanes565>,    // 7
        &BilinearBytesRow<3>,           // 3
        nullptr,                        // empty
        &BilinearLanesRow<Lanes4444>,   // 2
        &BilinearLanesRow<Lanes4Byte>,  // 5
        &BilinearBytesRow<3>,           // 8
        &BilinearLanesRow<Lanes4Byte>,  // 1000
        &BilinearLanesRow<Lanes4444>,   // 13
        &BilinearLanesRow<Lanes4Byte>,  // 14
        &BilinearLanesRow<Lanes4Byte>,  // 4
    };
    // This checks only the length; the order must be kept by hand. Formats that differ only in
    // channel order can share a kernel, as 3 and 8 do, because each channel is blended without
    // regard to its meaning.
    static_assert(std::size(kIntegerBilinear) == std::size(kIntegerList));

    // By float-list position.
    constexpr BlitRowFunction kToFloat[8] = {&ARGB32ToFloatRow<18>, &ARGB32ToFloatRow<19>, &ARGB32ToFloatRow<23>,
                                             &ARGB32ToFloatRow<20>, &ARGB32ToFloatRow<6>,  &ARGB32ToFloatRow<15>,
                                             &ARGB32ToFloatRow<16>, &ARGB32ToFloatRow<17>};
    constexpr BlitRowFunction kFromFloat[8] = {&FloatToARGB32Row<18>, &FloatToARGB32Row<19>, &FloatToARGB32Row<23>,
                                               &FloatToARGB32Row<20>, &FloatToARGB32Row<6>,  &FloatToARGB32Row<15>,
                                               &FloatToARGB32Row<16>, &FloatToARGB32Row<17>};
    constexpr BlitRowFunction kFloatBilinear[8] = {&FloatBilinearRow<18>, &FloatBilinearRow<19>, &FloatBilinearRow<23>,
                                                   &FloatBilinearRow<20>, &FloatBilinearRow<6>,  &FloatBilinearRow<15>,
                                                   &FloatBilinearRow<16>, &FloatBilinearRow<17>};

    using FloatTable = std::array<std::array<BlitRowFunction, 8>, 8>;
    // D runs over positions in kFloatList, so column D belongs to the format at that position. The
    // entry for a format paired with itself is null.
    template <int S, size_t... D>
    constexpr void FillFloatRow(FloatTable& t, std::index_sequence<D...>)
    {
        ((t[FloatPosition(S)][D] = (kFloatList[D] == S ? nullptr : &FloatToFloatRow<S, kFloatList[D]>)), ...);
    }
    constexpr FloatTable kFloatConversions = [] {
        FloatTable t{};
        constexpr auto seq = std::make_index_sequence<8>();
        FillFloatRow<18>(t, seq);
        FillFloatRow<19>(t, seq);
        FillFloatRow<23>(t, seq);
        FillFloatRow<20>(t, seq);
        FillFloatRow<6>(t, seq);
        FillFloatRow<15>(t, seq);
        FillFloatRow<16>(t, seq);
        FillFloatRow<17>(t, seq);
        return t;
    }();
}

bool IsIntegerBlitFormat(TextureFormat format) { return format != -1 && IntegerPosition(format) >= 0; }
bool IsFloatBlitFormat(TextureFormat format) { return FloatPosition(format) >= 0; }

BlitRowFunction GetRowFunction(TextureFormat a, TextureFormat b, RowFunctionKind kind)
{
    // Without the test for -1, that value would be taken for position 0 of the integer list.
    const int pa = a == -1 ? -1 : IntegerPosition(a);
    switch (kind)
    {
        case kRowConvert:
        {
            const int pb = b == -1 ? -1 : IntegerPosition(b);
            return pa >= 0 && pb >= 0 ? kIntegerConversions[pa][pb] : nullptr;
        }
        case kRowPointSample:
        {
            // Only the pixel size counts here, so a format outside the integer list can also get a
            // routine. The two internal formats get their sizes directly; a size outside 1 to 4
            // gives null.
            const int size = a == kTexFormatGrey8Internal ? 1 : a == kTexFormatABGR32Internal ? 4 : GetBytesFromTextureFormat(a);
            return size >= 1 && size <= 4 ? kPointSample[size - 1] : nullptr;
        }
        case kRowBilinear:
            return pa >= 0 ? kIntegerBilinear[pa] : nullptr;
    }
    return nullptr;
}

BlitRowFunction GetFloatConvertFunction(TextureFormat a, TextureFormat b)
{
    const int pa = FloatPosition(a), pb = FloatPosition(b);
    return pa >= 0 && pb >= 0 ? kFloatConversions[pa][pb] : nullptr;
}

BlitRowFunction GetARGB32ToFloatFunction(TextureFormat b)
{
    const int p = FloatPosition(b);
    return p >= 0 ? kToFloat[p] : nullptr;
}

BlitRowFunction GetFloatToARGB32Function(TextureFormat a)
{
    const int p = FloatPosition(a);
    return p >= 0 ? kFromFloat[p] : nullptr;
}

BlitRowFunction GetFloatBilinearFunction(TextureFormat a)
{
    const int p = FloatPosition(a);
    return p >= 0 ? kFloatBilinear[p] : nullptr;
}

BlitRowFunction GetClearFunction(int pixelSize) { return pixelSize >= 1 && pixelSize <= 4 ? kClear[pixelSize - 1] : nullptr; }
BlitRowFunction GetRowSwapFunction(int unitSize) { return unitSize >= 1 && unitSize <= 4 ? kSwap[unitSize - 1] : nullptr; }

// [SECTION] RowConverter
RowConverter::~RowConverter()
{
    if (m_Temp != nullptr)
        MORVA_FREE(kMemNewDelete, m_Temp);
}

// Grows the buffer but never shrinks it, and doesn't preserve its contents. Capacity counts pixels
// of m_IntermediatePixelSize, so MakeRowConverter has to set that size first. Reserving the widest
// row up front spares ConvertRow later allocations.
void RowConverter::ReserveTemp(uint64_t pixels)
{
    if ((uint64_t)m_TempCapacity >= pixels)
        return;
    if (m_Temp != nullptr)
        MORVA_FREE(kMemNewDelete, m_Temp);
    // One pixel more than requested is allocated, and that last one is zeroed: 100 pixels of 4
    // bytes take 404 bytes, with bytes 400 to 403 set to 0.
    const size_t bytes = (size_t)(pixels + 1) * (size_t)m_IntermediatePixelSize;
    m_Temp = static_cast<uint8_t*>(MORVA_MALLOC(kMemNewDelete, bytes));
    memset(m_Temp + bytes - m_IntermediatePixelSize, 0, (size_t)m_IntermediatePixelSize);
    m_TempCapacity = (int32_t)pixels;
}

void RowConverter::ConvertRow(const BlitRowJob& job)
{
    // The converter must be valid, since m_First is called without a null check.
    if (!m_TwoStep)
    {
        m_First(job);
        return;
    }
    // Both steps of a row share m_Temp, so a two-step converter must not be used by two threads at
    // once.
    ReserveTemp(job.count);
    BlitRowJob first = job;
    first.destination = m_Temp;
    m_First(first);
    // The second step starts again from the caller's job, which restores the real destination;
    // only its source is redirected to the intermediate row.
    BlitRowJob second = job;
    second.source = m_Temp;
    m_Second(second);
}

bool MakeRowConverter(TextureFormat source, TextureFormat destination, RowConverter& out)
{
    // Cleared before any route is looked up, so each failing return leaves the converter invalid
    // even if it was valid before. The temporary buffer is kept for reuse.
    out.m_TwoStep = false;
    out.m_First = out.m_Second = nullptr;
    out.m_IntermediatePixelSize = 0;
    BlitRowFunction first = nullptr, second = nullptr;
    const bool sourceFloat = IsFloatBlitFormat(source), destinationFloat = IsFloatBlitFormat(destination);
    if (sourceFloat && destinationFloat)
        first = GetFloatConvertFunction(source, destination);
    else if (sourceFloat || destinationFloat)
    {
        // Float and integer formats meet in format 5.
        if (sourceFloat && IsIntegerBlitFormat(destination))
        {
            first = GetFloatToARGB32Function(source);
            // When the integer side is format 5 itself, the first routine already writes the final
            // pixels and no second step is set.
            if (destination != kTexFormatARGB32)
                second = GetRowFunction(kTexFormatARGB32, destination, kRowConvert);
        }
        else if (destinationFloat && IsIntegerBlitFormat(source))
        {
            if (source != kTexFormatARGB32)
            {
                first = GetRowFunction(source, kTexFormatARGB32, kRowConvert);
                second = GetARGB32ToFloatFunction(destination);
            }
            else
                first = GetARGB32ToFloatFunction(destination);
        }
        // A missing second routine is acceptable only when the integer side is format 5; in any
        // other case it means half of the route is absent.
        if (first == nullptr || (second == nullptr && !((sourceFloat && destination == kTexFormatARGB32) ||
                                                        (destinationFloat && source == kTexFormatARGB32))))
            return false;
    }
    else if (IsIntegerBlitFormat(source) && IsIntegerBlitFormat(destination))
    {
        // Equal formats use the point sampler as a copy. It reads the job's x and xStep, so a
        // plain copy needs x = 0 and xStep = 0x10000; an xStep of 0 would repeat one pixel along
        // the row.
        if (source == destination)
            first = GetRowFunction(source, source, kRowPointSample);
        else if ((first = GetRowFunction(source, destination, kRowConvert)) == nullptr)
        {
            // For example 7 to 4 has no direct entry and runs as 7 to 5, then 5 to 4.
            first = GetRowFunction(source, kTexFormatARGB32, kRowConvert);
            second = GetRowFunction(kTexFormatARGB32, destination, kRowConvert);
            if (first == nullptr || second == nullptr)
                return false;
        }
    }
    // Reached with null when neither format is on a list, and for a float format paired with
    // itself, whose table entry is empty.
    if (first == nullptr)
        return false;
    out.m_First = first;
    out.m_Second = second;
    out.m_TwoStep = second != nullptr;
    // The intermediate row is in format 5, which takes 4 bytes per pixel; ReserveTemp sizes its
    // buffer from this.
    out.m_IntermediatePixelSize = second != nullptr ? 4 : 0;
    return true;
}
