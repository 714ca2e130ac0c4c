/*
 * Answers questions about a texture format from its number alone: pixel size, family membership
 * and the bytes a level or mip chain takes. Pixel sizes come from a table, families from 64-bit
 * sets with one bit per format number, block sizes from switches. Level size is the base of the
 * rest: it tries the pixel table first and falls back to block rules when that gives 0, and the
 * mip chain functions sum it. Nothing here keeps state.
 */
#include "Runtime/Textures/TextureFormat.h"

namespace
{
    // Bytes per pixel by format number; block formats and invalid numbers are 0.
    constexpr uint8_t kBytesPerPixel[kTexFormatTableCount] = {
        0,  // 0 none
        1,  // 1 Alpha8
        2,  // 2 ARGB 4:4:4:4
        3,  // 3 RGB24
        4,  // 4 RGBA32
        4,  // 5 ARGB32
        16, // 6 float ARGB
        2,  // 7 RGB 5:6:5
        3,  // 8 BGR24
        2,  // 9 16-bit single channel
        0, 0, 0,  // 10-12 DXT
        2,  // 13 RGBA 4:4:4:4
        4,  // 14 BGRA32
        2,  // 15 half R
        4,  // 16 half RG
        8,  // 17 RGBAHalf
        4,  // 18 float R
        8,  // 19 float RG
        16, // 20 RGBAFloat
        2,  // 21 YUV 4:2:2
        4,  // 22 RGB 9:9:9:5
        12, // 23 float RGB
        0, 0, 0, 0, 0, 0,  // 24-29 BC6H, BC7, BC4, BC5, crunched
        0, 0, 0, 0,        // 30-33 PVRTC
        0, 0, 0,           // 34-36 ETC1, ATC
        0, 0, 0, 0,        // 37-40 not valid
        0, 0, 0, 0, 0, 0, 0,  // 41-47 EAC, ETC2
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 48-59 ASTC
        0, 0,  // 60, 61 ETC second variants
        2,  // 62 RG16
        1,  // 63 R8
    };
    static_assert(sizeof(kBytesPerPixel) == kTexFormatTableCount);

    // Formats the engine treats as carrying alpha.
    constexpr uint64_t Bit(int f) { return uint64_t(1) << f; }
    // Both ends are included, so Range(10, 12) sets bits 10, 11 and 12. The last number must stay
    // below 64, the width of the set.
    constexpr uint64_t Range(int first, int last)
    {
        uint64_t bits = 0;
        for (int f = first; f <= last; ++f)
            bits |= Bit(f);
        return bits;
    }
    constexpr uint64_t kAlphaFormats = Bit(1) | Bit(2) | Bit(4) | Bit(5) | Bit(6) | Bit(9) | Bit(11) | Bit(12) |
                                       Bit(13) | Bit(14) | Bit(17) | Bit(20) | Bit(25) | Bit(31) | Bit(33) |
                                       Bit(36) | Bit(46) | Bit(47) | Range(54, 59) | Bit(61);
    constexpr uint64_t kCompressedFormats = Range(10, 12) | Range(24, 29) | Range(30, 36) | Range(41, 47) | Range(48, 59);
    // Leaves out 0, the gap 37-40 and also the crunched formats 28 and 29, which still count as
    // compressed in the set above.
    constexpr uint64_t kValidFormats = Range(1, 27) | Range(30, 36) | Range(41, 59) | Range(60, 63);
    // 21 lies between the half and float formats and the shared-exponent one but is no HDR format,
    // hence two ranges around it.
    constexpr uint64_t kHDRFormats = Bit(6) | Range(15, 20) | Range(22, 24);
    constexpr uint64_t kBlock4Formats = Range(10, 12) | Range(24, 29) | Range(34, 36) | Range(41, 47);

    // The range test must come first: shifting a 64-bit value by 64 or more is undefined, and the
    // blitter's internal formats are numbered from 1000.
    bool InSet(uint64_t set, TextureFormat format)
    {
        return format >= 0 && format < kTexFormatTableCount && (set & Bit(format)) != 0;
    }

    int Max(int a, int b) { return a > b ? a : b; }

    // Blocks needed to cover a side, rounded up: 5 pixels in blocks of 4 give (5 + 3) / 4 = 2.
    // Sizes below 1 count as 1, so there is at least one block.
    size_t Blocks(int size, int block) { return (size_t)((Max(size, 1) + block - 1) / block); }
}

int GetBytesFromTextureFormat(TextureFormat format)
{
    if (format < 0 || format >= kTexFormatTableCount)
        return 0;
    return kBytesPerPixel[format];
}

bool IsCompressedTextureFormat(TextureFormat format) { return InSet(kCompressedFormats, format); }
bool IsValidTextureFormat(TextureFormat format) { return InSet(kValidFormats, format); }
bool IsHalfFormat(TextureFormat format) { return format >= kTexFormatRHalf && format <= kTexFormatRGBAHalf; }

bool IsFloatFormat(TextureFormat format)
{
    // The range relies on 18-20 being consecutive; 22, the shared-exponent format, is not counted
    // as a float format.
    return (format >= kTexFormatRFloat && format <= kTexFormatRGBAFloat) || format == kTexFormatARGBFloat ||
           format == kTexFormatRGBFloat;
}

bool HasAlphaTextureFormat(TextureFormat format) { return InSet(kAlphaFormats, format); }
bool IsHighDynamicRangeFormat(TextureFormat format) { return InSet(kHDRFormats, format); }
int GetTextureSizeAllowedMultiple(TextureFormat format) { return InSet(kBlock4Formats, format) ? 4 : 1; }
bool RequiresMultipleOf4Dimensions(TextureFormat format) { return InSet(kBlock4Formats, format); }

// One number serves both sides, so 2-bit PVRTC answers 16 although its level size only needs a
// height of 8. ASTC and uncompressed formats end at 1.
int GetMinimumTextureMipSizeForFormat(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatPVRTC_RGB2:
        case kTexFormatPVRTC_RGBA2:
            return 16;
        case kTexFormatPVRTC_RGB4:
        case kTexFormatPVRTC_RGBA4:
        case kTexFormatETC_RGB4_Alt:
        case kTexFormatETC_RGBA8_Alt:
            return 8;
        default:
            break;
    }
    if ((format >= kTexFormatETC_RGB4 && format <= kTexFormatATC_RGBA8) ||
        (format >= kTexFormatEAC_R && format <= kTexFormatETC2_RGBA8) ||
        (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) || (format >= kTexFormatBC6H && format <= kTexFormatBC5))
        return 4;
    return 1;
}

int GetASTCBlockSize(TextureFormat format)
{
    static constexpr int kFootprints[6] = {4, 5, 6, 8, 10, 12};
    // The RGB and RGBA runs list the footprints in the same order, so the remainder picks one for
    // both: 57 gives 9 % 6 = 3, an 8x8 block.
    if (format >= kTexFormatASTC_RGB_4x4 && format <= kTexFormatASTC_RGBA_12x12)
        return kFootprints[(format - kTexFormatASTC_RGB_4x4) % 6];
    return 0;
}

// Works in size_t because large levels pass the int range: 32768 x 32768 at 4 bytes is 4 GiB. A
// zero or negative side gives 0 bytes for uncompressed formats, but block formats still take their
// smallest size.
size_t GetLevelSize(int width, int height, TextureFormat format)
{
    const size_t w = (size_t)Max(width, 0);
    const size_t h = (size_t)Max(height, 0);
    if (const int bytes = GetBytesFromTextureFormat(format))
        return w * h * (size_t)bytes;
    switch (format)
    {
        case kTexFormatDXT1:
        case kTexFormatBC4:
        case kTexFormatATC_RGB4:
            // 8 bytes per 4x4 block: a 5x5 level takes 2 * 2 * 8 = 32 bytes.
            return Blocks(width, 4) * Blocks(height, 4) * 8;
        case kTexFormatDXT3:
        case kTexFormatDXT5:
        case kTexFormatBC6H:
        case kTexFormatBC7:
        case kTexFormatBC5:
        case kTexFormatATC_RGBA8:
            return Blocks(width, 4) * Blocks(height, 4) * 16;
        case kTexFormatPVRTC_RGB2:
        case kTexFormatPVRTC_RGBA2:
            // Raising the sides to 16 x 8 makes the smallest level 16 * 8 * 2 / 8 = 32 bytes; the
            // 4-bit variants reach the same 32 with 8 x 8.
            return ((size_t)Max(width, 16) * (size_t)Max(height, 8) * 2 + 7) / 8;
        case kTexFormatPVRTC_RGB4:
        case kTexFormatPVRTC_RGBA4:
            return ((size_t)Max(width, 8) * (size_t)Max(height, 8) * 4 + 7) / 8;
        case kTexFormatETC_RGB4:
        case kTexFormatEAC_R:
        case kTexFormatEAC_R_SIGNED:
        case kTexFormatETC2_RGB:
        case kTexFormatETC2_RGBA1:
        case kTexFormatETC_RGB4_Alt:
            return ((size_t)Max(width, 4) * (size_t)Max(height, 4) * 4 + 7) / 8;
        case kTexFormatEAC_RG:
        case kTexFormatEAC_RG_SIGNED:
        case kTexFormatETC2_RGBA8:
        case kTexFormatETC_RGBA8_Alt:
            return (size_t)Max(width, 4) * (size_t)Max(height, 4);
        default:
            break;
    }
    if (const int block = GetASTCBlockSize(format))
        return Blocks(width, block) * Blocks(height, block) * 16;
    return 0;  // crunched (stored size) and invalid numbers
}

size_t GetMipChainOffset(int width, int height, TextureFormat format, int level)
{
    // The levels lie one after another from the largest, so the offset of a level is the size of
    // that many levels; level 0 gives 0.
    return GetMipChainSize(width, height, format, level);
}

size_t GetMipChainSize(int width, int height, TextureFormat format, int count)
{
    size_t total = 0;
    // Stops at 32 because shifting an int by its full width is undefined. Sides never drop below
    // 1: 8x4 at 4 bytes with 4 levels is 128 + 32 + 8 + 4 = 172.
    for (int i = 0; i < count && i < 32; ++i)
        total += GetLevelSize(Max(1, width >> i), Max(1, height >> i), format);
    return total;
}

size_t GetFullMipChainSize(int width, int height, TextureFormat format)
{
    return GetMipChainSize(width, height, format, CalculateMipMapCount(width, height));
}

int CalculateMipMapCount3D(int width, int height, int depth)
{
    const int largest = Max(Max(width, height), depth);
    // __builtin_clz is undefined for 0, so this return must stay ahead of it.
    if (largest < 1)
        return 1;
    // The position of the highest set bit, counted from 1: 300 has 23 leading zeros, so 9 levels,
    // from 300 down to 1.
    return 32 - __builtin_clz((unsigned)largest);
}
