/*
 * Builds a texture's mip chain and serves rectangle, single-pixel and bilinear access to one
 * level. Rectangle calls check their arguments first, then take one of two paths: compressed data
 * is decoded to temporary RGBA32 by DecompressedRegion, other formats are converted straight from
 * the source rows. Single-pixel reads go through Wrapped, which brings the coordinates into range
 * and then uses the rectangle reader for compressed data or ReadPixelFloat for the rest. Bilinear
 * sampling blends four such pixels. Calls share no mutable state, and temporary buffers are
 * released before they return.
 */
#include "Runtime/Textures/Image/ImageMipMaps.h"

#include <math.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Textures/Decompression/TextureDecompression.h"
#include "Runtime/Textures/Image/ImageBlitter.h"
#include "Runtime/Textures/Image/ImagePixels.h"
#include "Runtime/Textures/Image/ImageView.h"

namespace
{
    const char* const kPartialDecompressMessage =
        "Cannot access pixel data of compressed texture formats which cannot be partially decompressed (such as "
        "Crunch).";

    // [SECTION] mip maps

    void AverageSlices(uint8_t* a, const uint8_t* b, size_t bytes, TextureFormat format)
    {
        // The result replaces slice a, while b is only read. The format picks the arithmetic,
        // because halves and floats have to be averaged as numbers and not byte by byte.
        if (IsHalfFormat(format))
        {
            for (size_t i = 0; i + 2 <= bytes; i += 2)
            {
                // The copies through memcpy avoid any alignment demand on the slice pointers.
                uint16_t ha, hb;
                memcpy(&ha, a + i, 2);
                memcpy(&hb, b + i, 2);
                const uint16_t r = FloatToHalfTruncate((HalfToFloat(ha) + HalfToFloat(hb)) * 0.5f);
                memcpy(a + i, &r, 2);
            }
        }
        else if (IsFloatFormat(format))
        {
            for (size_t i = 0; i + 4 <= bytes; i += 4)
            {
                float fa, fb;
                memcpy(&fa, a + i, 4);
                memcpy(&fb, b + i, 4);
                const float r = (fa + fb) * 0.5f;
                memcpy(a + i, &r, 4);
            }
        }
        else
        {
            // The sum is formed as int, so it cannot wrap at 255, and the shift rounds down: 255
            // and 254 give 509 >> 1 = 254.
            for (size_t i = 0; i < bytes; ++i)
                a[i] = (uint8_t)((a[i] + b[i]) >> 1);
        }
    }

    // [SECTION] rectangle checks and compressed regions

    bool IsRegionReadable(TextureFormat f)
    {
        // Formats whose blocks decode on their own, so a few block rows can be read without the
        // others. The ETC2 test is a range and relies on the enum keeping those formats next to
        // each other.
        return f == kTexFormatETC_RGB4 || (f >= kTexFormatETC2_RGB && f <= kTexFormatETC2_RGBA8) ||
               GetASTCBlockSize(f) != 0;
    }
    bool IsPVRTC(TextureFormat f) { return f >= kTexFormatPVRTC_RGB2 && f <= kTexFormatPVRTC_RGBA4; }

    bool CheckReadBounds(int width, int height, int x, int y, int bw, int bh)
    {
        // The message points into text, so text has to outlive the ErrorString call. Every check
        // runs, and a later failure replaces an earlier one, so a rectangle wrong on several sides
        // logs one message, for the last side tested.
        const char* message = nullptr;
        core::string text;
        if (x < 0)
            text = Format("Texture rectangle is out of bounds (%d < 0)", x), message = text.c_str();
        if (y < 0)
            text = Format("Texture rectangle is out of bounds (%d < 0)", y), message = text.c_str();
        // The sum is widened to 64 bits so that a huge x or bw cannot overflow and slip under the
        // limit. With x = 3, bw = 2 and width = 4 the sum is 5, and the read is refused.
        if ((int64_t)x + bw > width)
            text = Format("Texture rectangle is out of bounds (%d + %d > %d)", x, bw, width), message = text.c_str();
        if ((int64_t)y + bh > height)
            text = Format("Texture rectangle is out of bounds (%d + %d > %d)", y, bh, height), message = text.c_str();
        if (message != nullptr)
        {
            ErrorString(message);
            return false;
        }
        return true;
    }

    int BlockEdge(TextureFormat f)
    {
        // Edge length in pixels, used for both directions, so blocks are treated as square.
        // GetASTCBlockSize answers 0 for other formats, which then fall through to the size
        // multiple.
        if (const int astc = GetASTCBlockSize(f))
            return astc;
        return GetTextureSizeAllowedMultiple(f);
    }
    int BlockBytes(TextureFormat f)
    {
        // Bytes per block. An ASTC block takes 16 bytes whatever its edge length, as does ETC2
        // with full alpha; the ETC formats listed here take 8.
        return (f == kTexFormatETC_RGB4 || f == kTexFormatETC2_RGB || f == kTexFormatETC2_RGBA1) ? 8 : 16;
    }

    // RGBA32 pixels of a compressed rectangle: whole block rows covering it (the whole image
    // for PVRTC) decoded into temporary memory; Pixel(i, j) addresses the rectangle.
    class DecompressedRegion
    {
    public:
        DecompressedRegion(const uint8_t* pixels, int width, int height, TextureFormat format, int x, int y, int bh)
        {
            // The band is the run of whole block rows that covers rows y to y + bh - 1. It spans
            // the full image width, so only the vertical position needs adjusting. The defaults
            // set here describe the whole image and stay in force for PVRTC, whose blocks depend
            // on their neighbours.
            const int minimum = GetMinimumTextureMipSizeForFormat(format);
            const size_t levelBytes = GetLevelSize(width, height, format);
            int bandStart = 0, bandHeight = height;
            size_t offset = 0;
            int edge = 1;
            if (!IsPVRTC(format))
            {
                edge = BlockEdge(format);
                // firstRow rounds down and endRow rounds up, counted in blocks. With edge 4,
                // height 16, y = 5 and bh = 6, firstRow is 1 and endRow is 14 / 4 = 3, so the band
                // starts at pixel row 4 and is 8 rows high.
                const int firstRow = y / edge, endRow = (y + bh + edge - 1) / edge;
                bandStart = firstRow * edge;
                // The last block row may reach past the image, so the band is cut at the image
                // height.
                bandHeight = (endRow * edge < height ? endRow * edge : height) - bandStart;
                // Skips the block rows above the band. A width of 10 with edge 4 makes 3 blocks
                // per row, so at 8 bytes per block, skipping one row gives an offset of 24.
                offset = (size_t)firstRow * (size_t)((width + edge - 1) / edge) * (size_t)BlockBytes(format);
            }
            // Rounds a size up to whole blocks and then to the format's minimum, since the decoder
            // fills complete blocks: width 10 with edge 4 becomes 12.
            const auto fit = [&](int v) {
                v = (v + edge - 1) / edge * edge;
                return v < minimum ? minimum : v;
            };
            // The stride counts pixels, not bytes, and can exceed the image width; Pixel
            // multiplies by 4 at the end.
            m_Stride = fit(width);
            const int rows = fit(bandHeight);
            m_X = x;
            // The rectangle's first row counted from the start of the band. In the example with y
            // = 5 and a band starting at row 4, this is 1.
            m_Y = y - bandStart;
            m_Pixels = static_cast<uint8_t*>(MORVA_MALLOC(kMemTempAlloc, (size_t)m_Stride * rows * 4));
            // m_Ok becomes true only when the allocation, the offset test and the decoder all
            // succeed. The offset test also keeps levelBytes - offset from wrapping, as both are
            // unsigned.
            if (m_Pixels != nullptr && offset < levelBytes &&
                DecompressNativeTextureFormat(format, width, bandHeight, pixels + offset, levelBytes - offset, m_Stride,
                                              rows, m_Pixels))
                m_Ok = true;
        }
        ~DecompressedRegion()
        {
            // Freed whether or not decoding succeeded, so pointers from Pixel must not be kept
            // beyond the object's life.
            if (m_Pixels != nullptr)
                MORVA_FREE(kMemTempAlloc, m_Pixels);
        }
        // Has to be checked before Pixel is used: after a failure the buffer may be null or hold
        // undefined pixels.
        bool Ok() const { return m_Ok; }
        const uint8_t* Pixel(int i, int j) const { return m_Pixels + ((size_t)(m_Y + j) * m_Stride + (m_X + i)) * 4; }

    private:
        uint8_t* m_Pixels = nullptr;
        int m_Stride = 0, m_X = 0, m_Y = 0;
        bool m_Ok = false;
    };

    // Routes a rectangle read; true with `handled` false means "convert uncompressed pixels".
    template<class Out, class FromBytes>
    bool ReadCompressed(const uint8_t* pixels, int width, int height, TextureFormat format, int x, int y, int bw, int bh,
                        Out* out, FromBytes fromBytes)
    {
        // Both refusals come before the first write to out, so a false result leaves it untouched.
        // The caller has already checked the rectangle. PVRTC passes only when the rectangle
        // equals the image, the one case where decoding everything is accepted.
        const bool whole = x == 0 && y == 0 && bw == width && bh == height;
        if (!IsRegionReadable(format) && !(IsPVRTC(format) && whole))
        {
            ErrorString(kPartialDecompressMessage);
            return false;
        }
        DecompressedRegion region(pixels, width, height, format, x, y, bh);
        if (!region.Ok())
        {
            ErrorString(kPartialDecompressMessage);
            return false;
        }
        // Rows are written back to back, so out needs room for bw * bh elements and has no
        // padding, whatever stride the decoded buffer uses.
        for (int j = 0; j < bh; ++j)
            for (int i = 0; i < bw; ++i)
                *out++ = fromBytes(region.Pixel(i, j));
        return true;
    }

    // Converts an uncompressed rectangle by calling read on the address of each pixel. Bounds are
    // not tested here, so callers run CheckReadBounds first.
    template<class Out, class Read>
    void ReadRect(const uint8_t* pixels, int width, int bpp, int x, int y, int bw, int bh, Out* out, Read read)
    {
        for (int j = 0; j < bh; ++j)
        {
            // Cast to size_t first, so the product does not overflow int on large images. With
            // width 8, bpp 4, x = 2 and y = 3, the first row starts at byte (3 * 8 + 2) * 4 = 104.
            const uint8_t* p = pixels + ((size_t)(y + j) * width + x) * bpp;
            for (int i = 0; i < bw; ++i, p += bpp)
                *out++ = read(p);
        }
    }

    uint16_t Word(const uint8_t* p)
    {
        // Copied because a pixel address need not be aligned for uint16_t; the bytes are taken in
        // the machine's own order.
        uint16_t w;
        memcpy(&w, p, 2);
        return w;
    }

    ColorRGBAFloat FloatFromBytes(const uint8_t* p)
    {
        return ColorRGBAFloat(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
    }

    ColorRGBAFloat Wrapped(const uint8_t* pixels, int width, int height, TextureFormat format, int clamp, int x, int y);

    int Address(int v, int size, int clamp)
    {
        // Keeps the modulo below from dividing by zero.
        if (size <= 0)
            return 0;
        if (clamp != 0)
            return v < 0 ? 0 : (v >= size ? size - 1 : v);
        // The % operator keeps the sign of a negative operand, so v is first raised by enough
        // whole sizes to reach zero or more. With size 4, v = -5 gains (5 / 4 + 1) * 4 = 8 and
        // becomes 3, while v = -4 becomes 4 and then wraps to 0.
        if (v < 0)
            v += (int)(((int64_t)-v / size + 1) * size);
        return v % size;
    }

    const ColorRGBAFloat kWhite(1.0f, 1.0f, 1.0f, 1.0f);

    ColorRGBAFloat Wrapped(const uint8_t* pixels, int width, int height, TextureFormat format, int clamp, int x, int y)
    {
        // Addressing comes first, so the code below sees coordinates inside any image of positive
        // size.
        x = Address(x, width, clamp);
        y = Address(y, height, clamp);
        if (IsCompressedTextureFormat(format))
        {
            ColorRGBAFloat c;
            // Even one pixel decodes the block rows around it, so reading many pixels this way is
            // far slower than one rectangle read. If the read fails, GetImagePixels has already
            // logged the reason and white is returned without a second message.
            if (IsRegionReadable(format) && GetImagePixels(pixels, width, height, format, x, y, 1, 1, &c))
                return c;
            if (!IsRegionReadable(format))
                ErrorString(kUnsupportedReadFormatMessage);
            return kWhite;
        }
        // White is set beforehand because ReadPixelFloat leaves the colour alone when it refuses a
        // format.
        ColorRGBAFloat c = kWhite;
        ReadPixelFloat(pixels + ((size_t)y * width + x) * GetBytesFromTextureFormat(format), format, c);
        return c;
    }
}

void CreateMipMaps(uint8_t* pixels, int width, int height, int depth, TextureFormat format)
{
    // Only a zero size is reported. The other unusable arguments below return silently.
    if (width == 0 || height == 0)
    {
        WarningString(Format("Invalid width (%d) or height (%d) used for creating mipmaps.", width, height).c_str());
        return;
    }
    if (pixels == nullptr || width < 0 || height < 0 || !ImageView::IsValidImageFormat(format))
        return;
    if (depth < 1)
        depth = 1;
    // The count includes level 0, so below 2 there is nothing to generate.
    const int levels = CalculateMipMapCount3D(width, height, depth);
    if (levels < 2)
        return;
    const size_t bpp = (size_t)GetImagePixelSize(format);
    uint8_t* temp = nullptr;
    if (depth >= 2)
    {
        // Room for one slice of level 1. Later levels are never larger, so a single allocation
        // serves the whole chain. Images with one slice need none.
        const size_t slice = (size_t)(width / 2 > 1 ? width / 2 : 1) * (height / 2 > 1 ? height / 2 : 1) * bpp;
        temp = static_cast<uint8_t*>(MORVA_MALLOC(kMemTempAlloc, slice + bpp));
        if (temp == nullptr)
            return;
    }
    uint8_t* source = pixels;
    int w = width, h = height, d = depth;
    for (int level = 1; level < levels; ++level)
    {
        // Each size halves, rounding down, and stops at 1, so 5 x 3 x 1 is followed by 2 x 1 x 1.
        const int nw = w / 2 > 1 ? w / 2 : 1, nh = h / 2 > 1 ? h / 2 : 1, nd = d / 2 > 1 ? d / 2 : 1;
        const size_t sourceSlice = (size_t)w * h * bpp, destinationSlice = (size_t)nw * nh * bpp;
        // Levels lie one after another without gaps. For 8 x 4 x 2 at 4 bytes per pixel, level 0
        // takes 128 * 2 = 256 bytes, so level 1 starts at byte 256 and, being 4 x 2 x 1, level 2
        // starts at 288.
        uint8_t* destination = source + sourceSlice * d;
        // Volumes also arrive here once their depth has shrunk to 1, since no second slice is left
        // to average.
        if (d < 2)
        {
            ImageView(nw, nh, nw * (int)bpp, format, destination)
                .BlitImage(ImageView(w, h, w * (int)bpp, format, source), 2);
        }
        else
        {
            for (int j = 0; j < nd; ++j)
            {
                // Both slices of a pair are shrunk first, one into its final place and one into
                // temp, and then averaged at the smaller size. Because nd is d / 2 here, slice 2 *
                // j + 1 always exists.
                ImageView into(nw, nh, nw * (int)bpp, format, destination + destinationSlice * j);
                ImageView spare(nw, nh, nw * (int)bpp, format, temp);
                into.BlitImage(ImageView(w, h, w * (int)bpp, format, source + sourceSlice * (2 * j)), 2);
                spare.BlitImage(ImageView(w, h, w * (int)bpp, format, source + sourceSlice * (2 * j + 1)), 2);
                AverageSlices(into.GetImageData(), temp, destinationSlice, format);
            }
        }
        // The next level is made from the one just written, so levels must be produced in order
        // and rounding carries down the chain.
        source = destination;
        w = nw, h = nh, d = nd;
    }
    if (temp != nullptr)
        MORVA_FREE(kMemTempAlloc, temp);
}

bool GetImagePixels(const uint8_t* pixels, int width, int height, TextureFormat format, int x, int y, int bw, int bh,
                    ColorRGBAFloat* out)
{
    if (bw <= 0 || bh <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // Bounds come before any address is computed. On success out receives bw * bh colours.
    if (!CheckReadBounds(width, height, x, y, bw, bh))
        return false;
    if (IsCompressedTextureFormat(format))
        return ReadCompressed(pixels, width, height, format, x, y, bw, bh, out, FloatFromBytes);
    const int bpp = GetBytesFromTextureFormat(format);
    // This list is shorter than the one in ReadPixelFloat: RHalf or ARGB4444, for example, is
    // refused here although GetImagePixel can read it.
    switch (format)
    {
        case kTexFormatAlpha8:
            ReadRect(pixels, width, bpp, x, y, bw, bh, out,
                     [](const uint8_t* p) { return ColorRGBAFloat(1.0f, 1.0f, 1.0f, p[0] / 255.0f); });
            return true;
        case kTexFormatRGB24:
            ReadRect(pixels, width, bpp, x, y, bw, bh, out,
                     [](const uint8_t* p) { return ColorRGBAFloat(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f); });
            return true;
        case kTexFormatRGBA32:
            ReadRect(pixels, width, bpp, x, y, bw, bh, out, FloatFromBytes);
            return true;
        case kTexFormatARGB32:
            ReadRect(pixels, width, bpp, x, y, bw, bh, out, [](const uint8_t* p) {
                return ColorRGBAFloat(p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f, p[0] / 255.0f);
            });
            return true;
        case kTexFormatBGRA32:
            ReadRect(pixels, width, bpp, x, y, bw, bh, out, [](const uint8_t* p) {
                return ColorRGBAFloat(p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f);
            });
            return true;
        case kTexFormatRGB565:
            ReadRect(pixels, width, bpp, x, y, bw, bh, out, [](const uint8_t* p) {
                const uint16_t w = Word(p);
                // Red sits in the top five bits, green in the middle six and blue in the low five,
                // each divided by its own maximum: 0xF800 gives red 31 / 31 = 1 and zero for the
                // others.
                return ColorRGBAFloat((w >> 11) / 31.0f, ((w >> 5) & 63) / 63.0f, (w & 31) / 31.0f, 1.0f);
            });
            return true;
        case kTexFormatRGBAHalf:
            ReadRect(pixels, width, bpp, x, y, bw, bh, out, [](const uint8_t* p) {
                return ColorRGBAFloat(HalfToFloat(Word(p)), HalfToFloat(Word(p + 2)), HalfToFloat(Word(p + 4)),
                                      HalfToFloat(Word(p + 6)));
            });
            return true;
        case kTexFormatRGBAFloat:
            ReadRect(pixels, width, bpp, x, y, bw, bh, out, [](const uint8_t* p) {
                ColorRGBAFloat c;
                // Relies on the colour type being four packed floats in red, green, blue, alpha
                // order.
                memcpy(&c, p, sizeof(c));
                return c;
            });
            return true;
        case kTexFormatRGB9e5Float:
            ReadRect(pixels, width, bpp, x, y, bw, bh, out, [](const uint8_t* p) {
                uint32_t w;
                memcpy(&w, p, 4);
                return RGB9e5ToFloat(w);
            });
            return true;
        default:
            ErrorString(kUnsupportedReadFormatMessage);
            return false;
    }
}

bool GetImagePixels32(const uint8_t* pixels, int width, int height, TextureFormat format, int x, int y, int bw, int bh,
                      ColorRGBA32* out)
{
    if (bw <= 0 || bh <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    if (!CheckReadBounds(width, height, x, y, bw, bh))
        return false;
    // Serves both RGBA32 images and decoded blocks, as DecompressedRegion yields the same byte
    // order.
    const auto fromBytes = [](const uint8_t* p) { return ColorRGBA32(p[0], p[1], p[2], p[3]); };
    if (IsCompressedTextureFormat(format))
        return ReadCompressed(pixels, width, height, format, x, y, bw, bh, out, fromBytes);
    const int bpp = GetBytesFromTextureFormat(format);
    switch (format)
    {
        case kTexFormatAlpha8:
            ReadRect(pixels, width, bpp, x, y, bw, bh, out, [](const uint8_t* p) { return ColorRGBA32(255, 255, 255, p[0]); });
            return true;
        case kTexFormatRGB24:
            ReadRect(pixels, width, bpp, x, y, bw, bh, out, [](const uint8_t* p) { return ColorRGBA32(p[0], p[1], p[2], 255); });
            return true;
        case kTexFormatRGBA32:
            ReadRect(pixels, width, bpp, x, y, bw, bh, out, fromBytes);
            return true;
        case kTexFormatARGB32:
            ReadRect(pixels, width, bpp, x, y, bw, bh, out, [](const uint8_t* p) { return ColorRGBA32(p[1], p[2], p[3], p[0]); });
            return true;
        case kTexFormatBGRA32:
            ReadRect(pixels, width, bpp, x, y, bw, bh, out, [](const uint8_t* p) { return ColorRGBA32(p[2], p[1], p[0], p[3]); });
            return true;
        case kTexFormatRGB565:
            ReadRect(pixels, width, bpp, x, y, bw, bh, out, [](const uint8_t* p) {
                const uint16_t w = Word(p);
                const uint32_t r = w >> 11, g = (w >> 5) & 63, b = w & 31;
                // Repeats the high bits in the low ones so the full byte range is reached: red 31
                // gives 248 + 7 = 255 and green 32 gives 128 + 2 = 130.
                return ColorRGBA32(r * 8 + r / 4, g * 4 + g / 16, b * 8 + b / 4, 255);
            });
            return true;
        case kTexFormatRGBAHalf:
        case kTexFormatRGBAFloat:
        case kTexFormatRGB9e5Float:
            ReadRect(pixels, width, bpp, x, y, bw, bh, out, [format](const uint8_t* p) {
                ColorRGBAFloat c;
                // The result can be ignored because ReadPixelFloat handles each of the three
                // formats listed above.
                ReadPixelFloat(p, format, c);
                return ColorRGBA32::FromFloatColor(c);
            });
            return true;
        default:
            ErrorString(kUnsupportedReadFormatMessage);
            return false;
    }
}

bool SetImagePixels(uint8_t* pixels, int width, int height, TextureFormat format, int x, int y, int bw, int bh,
                    int colorCount, const ColorRGBAFloat* colors)
{
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(kUnsupportedWriteFormatMessage);
        return false;
    }
    if (bw <= 0 || bh <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // Extra colours are allowed and ignored. The product is formed in 64 bits so that it cannot
    // overflow.
    if ((int64_t)colorCount < (int64_t)bw * bh)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (x < 0 || y < 0 || (int64_t)x + bw > width || (int64_t)y + bh > height)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    // Settles the format before the first write, so a refusal changes no pixels and the loop need
    // not check WritePixelFloat's result. The list is narrower than that function's own; BGRA32,
    // for one, is refused here.
    switch (format)
    {
        case kTexFormatAlpha8:
        case kTexFormatRGB24:
        case kTexFormatRGBA32:
        case kTexFormatARGB32:
        case kTexFormatRGB565:
        case kTexFormatRHalf:
        case kTexFormatRGHalf:
        case kTexFormatRGBAHalf:
        case kTexFormatRGB9e5Float:
        case kTexFormatRFloat:
        case kTexFormatRGFloat:
        case kTexFormatRGBAFloat:
            break;
        default:
            ErrorString(kUnsupportedWriteFormatMessage);
            return false;
    }
    // Each of these formats' writes is what WritePixelFloat stores for it (alpha, truncated
    // halves, the leading float channels).
    const int bpp = GetBytesFromTextureFormat(format);
    for (int j = 0; j < bh; ++j)
    {
        uint8_t* p = pixels + ((size_t)(y + j) * width + x) * bpp;
        for (int i = 0; i < bw; ++i, p += bpp)
            WritePixelFloat(p, *colors++, format);
    }
    return true;
}

ColorRGBAFloat GetImagePixel(const uint8_t* pixels, int width, int height, TextureFormat format, int clamp, int x, int y)
{
    return Wrapped(pixels, width, height, format, clamp, x, y);
}

ColorRGBAFloat GetImagePixelBilinear(const uint8_t* pixels, int width, int height, TextureFormat format, int clamp,
                                     float u, float v)
{
    const float fx = u * (float)width, fy = v * (float)height;
    // Floor, unlike a plain cast, rounds negative positions down and keeps the fractions in 0..1.
    // With width 4, u = -0.125 gives fx = -0.5, so x0 = -1 and a = 0.5; repeating then blends
    // pixels 3 and 0.
    const float floorX = floorf(fx), floorY = floorf(fy);
    const int x0 = (int)floorX, y0 = (int)floorY;
    const float a = fx - floorX, b = fy - floorY;
    ColorRGBAFloat c[4];
    if (IsCompressedTextureFormat(format))
    {
        // Tested once here so that the refusal is not logged again for each of the four samples.
        if (!IsRegionReadable(format))
        {
            ErrorString(kUnsupportedReadFormatMessage);
            return kWhite;
        }
        // When the 2 x 2 square lies inside the image, one read decodes it in a single pass. At an
        // edge, or if that read fails, the four pixels are fetched separately with wrapping or
        // clamping.
        const bool inside = x0 >= 0 && y0 >= 0 && x0 + 1 < width && y0 + 1 < height;
        if (!inside || !GetImagePixels(pixels, width, height, format, x0, y0, 2, 2, c))
            for (int k = 0; k < 4; ++k)
                c[k] = Wrapped(pixels, width, height, format, clamp, x0 + (k & 1), y0 + (k >> 1));
    }
    else
    {
        for (int k = 0; k < 4; ++k)
            c[k] = Wrapped(pixels, width, height, format, clamp, x0 + (k & 1), y0 + (k >> 1));
    }
    // The array holds the lower row in c[0] and c[1] and the next row in c[2] and c[3]. Each row
    // is blended by a, then the two results by b, so a = b = 0 returns c[0] exactly for finite
    // colours.
    return (c[0] * (1.0f - a) + c[1] * a) * (1.0f - b) + (c[2] * (1.0f - a) + c[3] * a) * b;
}
