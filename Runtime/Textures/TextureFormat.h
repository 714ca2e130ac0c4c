#pragma once
// [SECTION] Texture formats: the one numbering every texture, the blitter and the software
// decoders share, and the per-format size rules. All helpers are pure functions of the
// format number; a number outside the table answers as an invalid format (0 bytes, no
// family, level size 0).

#include <stddef.h>
#include <stdint.h>

enum TextureFormat : int32_t
{
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatR16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatYUY2 = 21,
    kTexFormatRGB9e5Float = 22,
    kTexFormatRGBFloat = 23,
    kTexFormatBC6H = 24,
    kTexFormatBC7 = 25,
    kTexFormatBC4 = 26,
    kTexFormatBC5 = 27,
    kTexFormatDXT1Crunched = 28,
    kTexFormatDXT5Crunched = 29,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGB_5x5 = 49,
    kTexFormatASTC_RGB_6x6 = 50,
    kTexFormatASTC_RGB_8x8 = 51,
    kTexFormatASTC_RGB_10x10 = 52,
    kTexFormatASTC_RGB_12x12 = 53,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_5x5 = 55,
    kTexFormatASTC_RGBA_6x6 = 56,
    kTexFormatASTC_RGBA_8x8 = 57,
    kTexFormatASTC_RGBA_10x10 = 58,
    kTexFormatASTC_RGBA_12x12 = 59,
    kTexFormatETC_RGB4_Alt = 60,
    kTexFormatETC_RGBA8_Alt = 61,
    kTexFormatRG16 = 62,
    kTexFormatR8 = 63,
    kTexFormatTableCount = 64,

    // The blitter's internal formats; no texture has them.
    kTexFormatABGR32Internal = 1000,  // bytes A, B, G, R
    kTexFormatGrey8Internal = 1001,   // one byte of luminance
};

// Bytes per pixel; 0 for block formats and invalid numbers.
int GetBytesFromTextureFormat(TextureFormat format);
bool IsCompressedTextureFormat(TextureFormat format);
bool IsValidTextureFormat(TextureFormat format);
bool IsHalfFormat(TextureFormat format);
bool IsFloatFormat(TextureFormat format);       // 32-bit float formats: 6, 18-20, 23
bool HasAlphaTextureFormat(TextureFormat format);
// Formats that resampling works on in floating point.
bool IsHighDynamicRangeFormat(TextureFormat format);
// Multiple that an upload size is rounded up to: 4 for the 4x4 block families, else 1.
int GetTextureSizeAllowedMultiple(TextureFormat format);
// Block formats that need both data dimensions to be multiples of 4 to be used as they are.
bool RequiresMultipleOf4Dimensions(TextureFormat format);
// Smallest width and height a level is decoded into by the software decoders.
int GetMinimumTextureMipSizeForFormat(TextureFormat format);
// ASTC block footprint (4, 5, 6, 8, 10 or 12) of formats 48-59, else 0.
int GetASTCBlockSize(TextureFormat format);

// Bytes of one level of width x height. Crunched formats (28, 29) have no rule: their
// size is the stored one, so 0 here.
size_t GetLevelSize(int width, int height, TextureFormat format);
// Bytes of the levels before `level`.
size_t GetMipChainOffset(int width, int height, TextureFormat format, int level);
// Bytes of the first `count` levels (level i is max(1, w >> i) x max(1, h >> i)).
size_t GetMipChainSize(int width, int height, TextureFormat format, int count);
size_t GetFullMipChainSize(int width, int height, TextureFormat format);
// 1 + floor(log2(max(width, height, depth))); 1 for sizes below 1.
int CalculateMipMapCount3D(int width, int height, int depth);
inline int CalculateMipMapCount(int width, int height) { return CalculateMipMapCount3D(width, height, 1); }
