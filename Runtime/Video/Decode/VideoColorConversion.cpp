#include "Runtime/Video/Decode/VideoColorConversion.h"

#include "Runtime/Textures/Image/ImageView.h"

namespace
{
    inline uint8_t ClampVideoChannel(int32_t value)
    {
        return value < 0 ? 0 : (value > 255 ? 255 : (uint8_t)value);
    }

    inline void ConvertVideoPixel(int32_t y, int32_t redPart, int32_t greenPart, int32_t bluePart, uint8_t alpha, uint8_t* out)
    {
        const int32_t luma = 74 * y;
        out[0] = ClampVideoChannel((luma + redPart) >> 6);
        out[1] = ClampVideoChannel((luma + greenPart) >> 6);
        out[2] = ClampVideoChannel((luma + bluePart) >> 6);
        out[3] = alpha;
    }
}  // namespace

void ConvertYCbCrToRGBA(YCbCrConverter& c, const ImageView& destination)
{
    c.destination = destination.GetImageData();
    c.destinationRowBytes = destination.GetRowBytes();
    c.width = destination.GetWidth();
    c.height = destination.GetHeight();
    if (c.destination == nullptr || c.y == nullptr || c.cb == nullptr || c.cr == nullptr)
        return;
    const bool splitAlpha = c.alphaMode < kYCbCrSeparateAlpha && (c.alphaMode & 0xFF) != 0;
    const bool separateAlpha = c.alphaMode >= kYCbCrSeparateAlpha && c.alpha != nullptr;
    const int32_t width = c.width;
    for (int32_t row = 0; row < c.height; ++row)
    {
        const uint8_t* y = c.y + (intptr_t)row * c.yStride.stride;
        const uint8_t* cb = c.cb + (intptr_t)(row >> 1) * c.cbStride.stride;
        const uint8_t* cr = c.cr + (intptr_t)(row >> 1) * c.crStride.stride;
        const uint8_t* a = splitAlpha ? y + width : (separateAlpha ? c.alpha + (intptr_t)row * c.alphaStride.stride : nullptr);
        uint8_t* out = c.destination + (intptr_t)row * c.destinationRowBytes;
        int32_t x = 0;
        // Pairs share their chroma sample.
        for (; x + 1 < width; x += 2)
        {
            const int32_t u = cb[x >> 1], v = cr[x >> 1];
            const int32_t red = 102 * v - 14240, green = -25 * u - 52 * v + 8672, blue = 127 * u - 17440;
            ConvertVideoPixel(y[x], red, green, blue, a != nullptr ? a[x] : 255, out + 4 * x);
            ConvertVideoPixel(y[x + 1], red, green, blue, a != nullptr ? a[x + 1] : 255, out + 4 * x + 4);
        }
        if (x < width)
        {
            const int32_t u = cb[x >> 1], v = cr[x >> 1];
            ConvertVideoPixel(y[x], 102 * v - 14240, -25 * u - 52 * v + 8672, 127 * u - 17440, a != nullptr ? a[x] : 255,
                              out + 4 * x);
        }
    }
}
