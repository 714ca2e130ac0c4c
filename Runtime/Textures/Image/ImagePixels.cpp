/*
 * Converts a single pixel between its stored layout and a float or byte colour. Each direction has
 * two entry points that lean on each other: byte reads hand float layouts to the float reader, and
 * float writes hand most byte layouts to the byte writer. An unsupported format logs an error and
 * returns false, leaving the destination as it was. Nothing checks the pointer, so callers must
 * supply an address with a whole pixel behind it. No state is kept between calls.
 */
#include "Runtime/Textures/Image/ImagePixels.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Half.h"

// Kept outside the unnamed namespace because the mip-map code logs the same texts.
const char* const kUnsupportedReadFormatMessage =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, RGBAFloat, RGBAHalf or one of "
    "supported compressed formats.";
const char* const kUnsupportedWriteFormatMessage =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";

namespace
{
    // Pixel addresses may be odd, for instance inside a byte buffer, so words are copied instead
    // of read through a cast pointer. Packed formats therefore follow the machine's byte order.
    uint16_t LoadWord(const uint8_t* p)
    {
        uint16_t w;
        memcpy(&w, p, 2);
        return w;
    }
    void StoreWord(uint8_t* p, uint16_t w) { memcpy(p, &w, 2); }
    uint32_t LoadUInt(const uint8_t* p)
    {
        uint32_t w;
        memcpy(&w, p, 4);
        return w;
    }
    // n counts floats, not bytes, and out must have room for that many.
    void LoadFloats(const uint8_t* p, float* out, int n) { memcpy(out, p, sizeof(float) * n); }
    void StoreFloats(uint8_t* p, const float* in, int n) { memcpy(p, in, sizeof(float) * n); }
    // i is a channel index: channel 3 is read from byte 6.
    float LoadHalf(const uint8_t* p, int i) { return HalfToFloat(LoadWord(p + 2 * i)); }
    // Precision a half cannot hold is cut off, not rounded, matching the averaging of mip slices.
    void StoreHalf(uint8_t* p, int i, float v) { StoreWord(p + 2 * i, FloatToHalfTruncate(v)); }

    // Clamped to 0..1, scaled to the channel maximum, rounded half up.
    uint32_t Quantize(float v, float maximum)
    {
        // A NaN fails the first comparison and becomes 0. Clamping also keeps the result within
        // its bit field when callers shift and combine channels: with maximum 31, 1.0 gives 31.5
        // and is cut to 31, while 0.5 gives 15.5 + 0.5 = 16.
        const float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
        return (uint32_t)(c * maximum + 0.5f);
    }

    // Handles layouts with one byte per channel. It returns false without logging, since callers
    // go on to try other layouts. Absent channels read as 255, so Alpha8 becomes white with the
    // stored alpha.
    bool ReadBytePixel(const uint8_t* p, TextureFormat format, ColorRGBA32& out)
    {
        switch (format)
        {
            case kTexFormatAlpha8: out = ColorRGBA32(255, 255, 255, p[0]); return true;
            case kTexFormatRGB24: out = ColorRGBA32(p[0], p[1], p[2], 255); return true;
            case kTexFormatBGR24: out = ColorRGBA32(p[2], p[1], p[0], 255); return true;
            case kTexFormatRGBA32: out = ColorRGBA32(p[0], p[1], p[2], p[3]); return true;
            case kTexFormatARGB32: out = ColorRGBA32(p[1], p[2], p[3], p[0]); return true;
            case kTexFormatBGRA32: out = ColorRGBA32(p[2], p[1], p[0], p[3]); return true;
            default: return false;
        }
    }
}

bool ReadPixelFloat(const uint8_t* p, TextureFormat format, ColorRGBAFloat& out)
{
    ColorRGBA32 bytes;
    // Byte layouts are tried first and merely scaled by 255; the switch below covers packed and
    // floating-point ones.
    if (ReadBytePixel(p, format, bytes))
    {
        out = ColorRGBAFloat(bytes.r / 255.0f, bytes.g / 255.0f, bytes.b / 255.0f, bytes.a / 255.0f);
        return true;
    }
    float f[4];
    switch (format)
    {
        case kTexFormatARGB4444:
        {
            const uint16_t w = LoadWord(p);
            // Alpha is in the top four bits, followed by red, green and blue. 0x8F00 gives alpha 8
            // / 15, red 1 and zero for the rest.
            out = ColorRGBAFloat(((w >> 8) & 15) / 15.0f, ((w >> 4) & 15) / 15.0f, (w & 15) / 15.0f, (w >> 12) / 15.0f);
            return true;
        }
        case kTexFormatRGBA4444:
        {
            const uint16_t w = LoadWord(p);
            // Here red is on top and alpha at the bottom, so 0xF008 gives red 1 and alpha 8 / 15.
            out = ColorRGBAFloat((w >> 12) / 15.0f, ((w >> 8) & 15) / 15.0f, ((w >> 4) & 15) / 15.0f, (w & 15) / 15.0f);
            return true;
        }
        case kTexFormatRGB565:
        {
            const uint16_t w = LoadWord(p);
            out = ColorRGBAFloat((w >> 11) / 31.0f, ((w >> 5) & 63) / 63.0f, (w & 31) / 31.0f, 1.0f);
            return true;
        }
        case kTexFormatARGBFloat:
            LoadFloats(p, f, 4);
            // Alpha is stored first and has to move to the end.
            out = ColorRGBAFloat(f[1], f[2], f[3], f[0]);
            return true;
        // Channels the format lacks read as 1, not 0, so a stored 0.25 gives (0.25, 1, 1, 1). The
        // other layouts with fewer than four channels follow the same rule.
        case kTexFormatRHalf: out = ColorRGBAFloat(LoadHalf(p, 0), 1.0f, 1.0f, 1.0f); return true;
        case kTexFormatRGHalf: out = ColorRGBAFloat(LoadHalf(p, 0), LoadHalf(p, 1), 1.0f, 1.0f); return true;
        case kTexFormatRGBAHalf:
            out = ColorRGBAFloat(LoadHalf(p, 0), LoadHalf(p, 1), LoadHalf(p, 2), LoadHalf(p, 3));
            return true;
        case kTexFormatRFloat:
            LoadFloats(p, f, 1);
            out = ColorRGBAFloat(f[0], 1.0f, 1.0f, 1.0f);
            return true;
        case kTexFormatRGFloat:
            LoadFloats(p, f, 2);
            out = ColorRGBAFloat(f[0], f[1], 1.0f, 1.0f);
            return true;
        case kTexFormatRGBAFloat:
            LoadFloats(p, f, 4);
            out = ColorRGBAFloat(f[0], f[1], f[2], f[3]);
            return true;
        case kTexFormatRGBFloat:
            LoadFloats(p, f, 3);
            out = ColorRGBAFloat(f[0], f[1], f[2], 1.0f);
            return true;
        case kTexFormatRGB9e5Float: out = RGB9e5ToFloat(LoadUInt(p)); return true;
        default:
            ErrorString(kUnsupportedReadFormatMessage);
            return false;
    }
}

bool ReadPixelRGBA32(const uint8_t* p, TextureFormat format, ColorRGBA32& out)
{
    // On a false result out is still unchanged, so the switch can go on to the remaining layouts.
    if (ReadBytePixel(p, format, out))
        return true;
    switch (format)
    {
        case kTexFormatARGB4444:
        {
            const uint16_t w = LoadWord(p);
            // Multiplying by 17 repeats the four bits in both halves of the byte: 15 becomes 255
            // and 8 becomes 136, which is 0x88.
            out = ColorRGBA32(((w >> 8) & 15) * 17, ((w >> 4) & 15) * 17, (w & 15) * 17, (w >> 12) * 17);
            return true;
        }
        case kTexFormatRGBA4444:
        {
            const uint16_t w = LoadWord(p);
            out = ColorRGBA32((w >> 12) * 17, ((w >> 8) & 15) * 17, ((w >> 4) & 15) * 17, (w & 15) * 17);
            return true;
        }
        case kTexFormatRGB565:
        {
            const uint16_t w = LoadWord(p);
            const uint32_t r = w >> 11, g = (w >> 5) & 63, b = w & 31;
            // Widens by repeating the top bits, in integers: red 16 gives 128 + 4 = 132, and green
            // 63 gives 252 + 3 = 255.
            out = ColorRGBA32(r * 8 + r / 4, g * 4 + g / 16, b * 8 + b / 4, 255);
            return true;
        }
        case kTexFormatARGBFloat:
        case kTexFormatRHalf:
        case kTexFormatRGHalf:
        case kTexFormatRGBAHalf:
        case kTexFormatRFloat:
        case kTexFormatRGFloat:
        case kTexFormatRGBAFloat:
        case kTexFormatRGBFloat:
        case kTexFormatRGB9e5Float:
        {
            ColorRGBAFloat c;
            // Cannot fail, as each format in this group has a case in ReadPixelFloat. Channels
            // missing from the format arrive there as 1.
            ReadPixelFloat(p, format, c);
            out = ColorRGBA32::FromFloatColor(c);
            return true;
        }
        default:
            ErrorString(kUnsupportedReadFormatMessage);
            return false;
    }
}

bool WritePixelRGBA32(uint8_t* p, const ColorRGBA32& c, TextureFormat format)
{
    const float k = 1.0f / 255.0f;
    // Scaled to 0..1 for the half and float cases; the byte and packed cases use c directly.
    const float f[4] = {c.r * k, c.g * k, c.b * k, c.a * k};
    switch (format)
    {
        // Only alpha is stored and the colour is dropped, the reverse of what the reader fills in.
        case kTexFormatAlpha8: p[0] = c.a; return true;
        case kTexFormatARGB4444:
            // Keeps the top four bits of each byte, which rounds down. Byte 30 is stored as 1,
            // while the same value written through WritePixelFloat is 1.76 and rounds to 2.
            StoreWord(p, (uint16_t)(((c.a >> 4) << 12) | ((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4)));
            return true;
        case kTexFormatRGBA4444:
            StoreWord(p, (uint16_t)(((c.r >> 4) << 12) | ((c.g >> 4) << 8) | ((c.b >> 4) << 4) | (c.a >> 4)));
            return true;
        case kTexFormatRGB24: p[0] = c.r, p[1] = c.g, p[2] = c.b; return true;
        case kTexFormatBGR24: p[0] = c.b, p[1] = c.g, p[2] = c.r; return true;
        case kTexFormatRGBA32: p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a; return true;
        case kTexFormatARGB32: p[0] = c.a, p[1] = c.r, p[2] = c.g, p[3] = c.b; return true;
        case kTexFormatBGRA32: p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a; return true;
        case kTexFormatABGR32Internal: p[0] = c.a, p[1] = c.b, p[2] = c.g, p[3] = c.r; return true;
        // The low bits are dropped here too, leaving five, six and five bits: byte 6 in red
        // becomes 0 and 255 becomes 31.
        case kTexFormatRGB565: StoreWord(p, (uint16_t)(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3))); return true;
        case kTexFormatRHalf: StoreHalf(p, 0, f[0]); return true;
        case kTexFormatRGHalf:
            for (int i = 0; i < 2; ++i)
                StoreHalf(p, i, f[i]);
            return true;
        case kTexFormatRGBAHalf:
            for (int i = 0; i < 4; ++i)
                StoreHalf(p, i, f[i]);
            return true;
        case kTexFormatRFloat: StoreFloats(p, f, 1); return true;
        case kTexFormatRGFloat: StoreFloats(p, f, 2); return true;
        case kTexFormatRGBFloat: StoreFloats(p, f, 3); return true;
        case kTexFormatRGBAFloat: StoreFloats(p, f, 4); return true;
        default:
            ErrorString(kUnsupportedWriteFormatMessage);
            return false;
    }
}

bool WritePixelFloat(uint8_t* p, const ColorRGBAFloat& c, TextureFormat format)
{
    switch (format)
    {
        // Alpha8 is quantised directly, without converting the unused colour channels.
        case kTexFormatAlpha8: p[0] = (uint8_t)Quantize(c.a, 255.0f); return true;
        // Each field is at most 15, so the shifted values cannot overlap. The sum of parts fits 16
        // bits and the cast loses nothing.
        case kTexFormatARGB4444:
            StoreWord(p, (uint16_t)((Quantize(c.a, 15.0f) << 12) | (Quantize(c.r, 15.0f) << 8) |
                                    (Quantize(c.g, 15.0f) << 4) | Quantize(c.b, 15.0f)));
            return true;
        case kTexFormatRGBA4444:
            StoreWord(p, (uint16_t)((Quantize(c.r, 15.0f) << 12) | (Quantize(c.g, 15.0f) << 8) |
                                    (Quantize(c.b, 15.0f) << 4) | Quantize(c.a, 15.0f)));
            return true;
        case kTexFormatRGB565:
            StoreWord(p, (uint16_t)((Quantize(c.r, 31.0f) << 11) | (Quantize(c.g, 63.0f) << 5) | Quantize(c.b, 31.0f)));
            return true;
        // These layouts share one conversion to bytes, which leaves their channel order to
        // WritePixelRGBA32.
        case kTexFormatRGB24:
        case kTexFormatBGR24:
        case kTexFormatRGBA32:
        case kTexFormatARGB32:
        case kTexFormatBGRA32:
        case kTexFormatABGR32Internal:
            return WritePixelRGBA32(p, ColorRGBA32::FromFloatColor(c), format);
        case kTexFormatARGBFloat:
        {
            // Reordered so that alpha leads, as ReadPixelFloat expects. Like the other float
            // cases, it stores values without clamping, so colours above 1 survive.
            const float f[4] = {c.a, c.r, c.g, c.b};
            StoreFloats(p, f, 4);
            return true;
        }
        // Copies the leading floats of the colour, which works because red, green, blue and alpha
        // lie in that order behind GetPtr.
        case kTexFormatRFloat: StoreFloats(p, c.GetPtr(), 1); return true;
        case kTexFormatRGFloat: StoreFloats(p, c.GetPtr(), 2); return true;
        case kTexFormatRGBFloat: StoreFloats(p, c.GetPtr(), 3); return true;
        case kTexFormatRGBAFloat: StoreFloats(p, c.GetPtr(), 4); return true;
        case kTexFormatRHalf: StoreHalf(p, 0, c.r); return true;
        case kTexFormatRGHalf:
            StoreHalf(p, 0, c.r);
            StoreHalf(p, 1, c.g);
            return true;
        case kTexFormatRGBAHalf:
            for (int i = 0; i < 4; ++i)
                StoreHalf(p, i, c[i]);
            return true;
        case kTexFormatRGB9e5Float:
        {
            // The three colour channels share one exponent in a 32-bit word. There is no room for
            // alpha, so it is lost.
            const uint32_t w = FloatToRGB9e5(c);
            memcpy(p, &w, 4);
            return true;
        }
        default:
            ErrorString(kUnsupportedWriteFormatMessage);
            return false;
    }
}
