/*
 * Turns planar luma and chroma into 32-bit pixels in two stages: the chroma stage fills three
 * 16-bit arrays with one red, green and blue term per column, and the pixel stage adds scaled
 * luma, shifts and clamps. ConvertYCbCrToRGBA drives both and refills the arrays only when a luma
 * row moves on to a new chroma row, so a row may depend on terms left by the one before it. Each
 * stage is one shared body built twice, plain and for AVX2, and a processor test cached on first
 * use picks the build.
 */
#include "Runtime/Video/Decode/VideoColorConversion.h"

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Textures/Image/ImageView.h"

namespace
{
    // The shifted sums run from -273 to 528, and without the clamp the narrowing cast would wrap,
    // turning a bright 256 into 0.
    inline uint8_t ClampVideoChannel(int32_t value)
    {
        return (uint8_t)(value < 0 ? 0 : (value > 255 ? 255 : value));
    }

    // One luma row against chroma terms already spread to every column (each chroma sample
    // serves two columns); alpha from a row, or 255 without one. Kept branch-free inside so
    // the compiler can vectorise it.
    template<bool kWithAlpha>
    inline __attribute__((always_inline)) void ConvertVideoRowBody(const uint8_t* __restrict y, const int16_t* __restrict red,
                                                                   const int16_t* __restrict green, const int16_t* __restrict blue,
                                                                   const uint8_t* __restrict alpha, uint8_t* __restrict out, int32_t width)
    {
        // Whole pixels as R, G, B, A bytes in memory order (little-endian words).
        uint32_t* __restrict pixels = reinterpret_cast<uint32_t*>(out);
        for (int32_t x = 0; x < width; ++x)
        {
            // The sum needs 32 bits: 74 * 255 = 18870 plus the largest blue term, 14945, is 33815,
            // past the int16_t limit. For luma 235 with both chroma samples at 128, each channel
            // is (17390 - 1184) >> 6 = 253; luma 16 gives exactly 0.
            const int32_t luma = 74 * y[x];
            const uint32_t a = kWithAlpha ? alpha[x] : 255u;
            pixels[x] = (uint32_t)ClampVideoChannel((luma + red[x]) >> 6) | ((uint32_t)ClampVideoChannel((luma + green[x]) >> 6) << 8) |
                        ((uint32_t)ClampVideoChannel((luma + blue[x]) >> 6) << 16) | (a << 24);
        }
    }

    // Pairs of columns share a sample (an odd last column is the caller's).
    inline __attribute__((always_inline)) void SpreadChromaTermsBody(const uint8_t* __restrict cb, const uint8_t* __restrict cr,
                                                                     int16_t* __restrict red, int16_t* __restrict green,
                                                                     int16_t* __restrict blue, int32_t width)
    {
        for (int32_t x = 0; x < width / 2; ++x)
        {
            const int32_t u = cb[x], v = cr[x];
            // Each constant removes both the chroma centre of 128 and the luma offset of 16: at v
            // = 128 the red term is 13056 - 14240 = -1184, which is -74 * 16. Blue spreads widest,
            // from -17440 to 14945, and still fits int16_t.
            red[2 * x] = red[2 * x + 1] = (int16_t)(102 * v - 14240);
            green[2 * x] = green[2 * x + 1] = (int16_t)(-25 * u - 52 * v + 8672);
            blue[2 * x] = blue[2 * x + 1] = (int16_t)(127 * u - 17440);
        }
    }

    // Each loop also gets a wider-vector copy, taken where the processor has it (the integer
    // results are the same). Chosen by a plain test, not a load-time resolver: resolvers run
    // before the sanitizers' runtimes are set up.
    struct VideoConversionRows
    {
        // The attribute allows AVX2 instructions in this function alone, and the body has to be
        // inlined here to be built with them. A processor without AVX2 would stop on an illegal
        // instruction, so calls go through the HasWideVectors test.
        template<bool kWithAlpha>
        static __attribute__((target("avx2"))) void ConvertWide(const uint8_t* y, const int16_t* red, const int16_t* green,
                                                                 const int16_t* blue, const uint8_t* alpha, uint8_t* out, int32_t width)
        {
            ConvertVideoRowBody<kWithAlpha>(y, red, green, blue, alpha, out, width);
        }
        template<bool kWithAlpha>
        static void ConvertPlain(const uint8_t* y, const int16_t* red, const int16_t* green, const int16_t* blue,
                                 const uint8_t* alpha, uint8_t* out, int32_t width)
        {
            ConvertVideoRowBody<kWithAlpha>(y, red, green, blue, alpha, out, width);
        }
        static __attribute__((target("avx2"))) void SpreadWide(const uint8_t* cb, const uint8_t* cr, int16_t* red, int16_t* green,
                                                                int16_t* blue, int32_t width)
        {
            SpreadChromaTermsBody(cb, cr, red, green, blue, width);
        }
        static void SpreadPlain(const uint8_t* cb, const uint8_t* cr, int16_t* red, int16_t* green, int16_t* blue, int32_t width)
        {
            SpreadChromaTermsBody(cb, cr, red, green, blue, width);
        }
    };

    bool HasWideVectors()
    {
        static const bool has = __builtin_cpu_supports("avx2");
        return has;
    }

    template<bool kWithAlpha>
    void ConvertVideoRow(const uint8_t* y, const int16_t* red, const int16_t* green, const int16_t* blue, const uint8_t* alpha,
                         uint8_t* out, int32_t width)
    {
        if (HasWideVectors())
            VideoConversionRows::ConvertWide<kWithAlpha>(y, red, green, blue, alpha, out, width);
        else
            VideoConversionRows::ConvertPlain<kWithAlpha>(y, red, green, blue, alpha, out, width);
    }

    void SpreadChromaTerms(const uint8_t* cb, const uint8_t* cr, int16_t* red, int16_t* green, int16_t* blue, int32_t width)
    {
        if (HasWideVectors())
            VideoConversionRows::SpreadWide(cb, cr, red, green, blue, width);
        else
            VideoConversionRows::SpreadPlain(cb, cr, red, green, blue, width);
    }
}  // namespace

void ConvertYCbCrToRGBA(YCbCrConverter& c, const ImageView& destination)
{
    c.destination = destination.GetImageData();
    c.destinationRowBytes = destination.GetRowBytes();
    c.width = destination.GetWidth();
    c.height = destination.GetHeight();
    // A missing plane leaves the destination untouched and reports nothing. The width test also
    // keeps a negative width from becoming a huge size_t in the allocation below; a height of 0 or
    // less just runs no rows.
    if (c.destination == nullptr || c.y == nullptr || c.cb == nullptr || c.cr == nullptr || c.width <= 0)
        return;
    // Split alpha is read from y + width, so each luma row must then hold 2 * width bytes.
    // Separate mode with a null alpha plane falls back to opaque 255.
    const bool splitAlpha = c.alphaMode < kYCbCrSeparateAlpha && (c.alphaMode & 0xFF) != 0;
    const bool separateAlpha = c.alphaMode >= kYCbCrSeparateAlpha && c.alpha != nullptr;
    const int32_t width = c.width;
    // The chroma terms of one chroma row, spread over the columns, serve two luma rows.
    // Every term fits 16 bits (|term| < 15000).
    dynamic_array<int16_t> terms(kMemTempAlloc);
    terms.resize_without_fill((size_t)width * 3);
    int16_t* red = terms.data();
    int16_t* green = red + width;
    int16_t* blue = green + width;
    const int32_t phase = c.chromaRowPhase & 1;
    for (int32_t row = 0; row < c.height; ++row)
    {
        // With phase 1, five rows read chroma rows 0, 1, 1, 2, 2; with phase 0 they read 0, 0, 1,
        // 1, 2. The row == 0 test matters for phase 1, where the parity test fails on the first
        // row and the unfilled terms would be used.
        if (((row + phase) & 1) == 0 || row == 0)
        {
            const intptr_t chromaRow = (row + phase) >> 1;
            const uint8_t* cb = c.cb + chromaRow * c.cbStride.stride;
            const uint8_t* cr = c.cr + chromaRow * c.crStride.stride;
            SpreadChromaTerms(cb, cr, red, green, blue, width);
            if (width & 1)
            {
                // The pair loop leaves out the last column of an odd width: at width 5 it fills
                // columns 0 to 3, and column 4 takes sample 2. A chroma row therefore needs (width
                // + 1) / 2 samples.
                const int32_t u = cb[width >> 1], v = cr[width >> 1];
                red[width - 1] = (int16_t)(102 * v - 14240);
                green[width - 1] = (int16_t)(-25 * u - 52 * v + 8672);
                blue[width - 1] = (int16_t)(127 * u - 17440);
            }
        }
        const uint8_t* y = c.y + (intptr_t)row * c.yStride.stride;
        uint8_t* out = c.destination + (intptr_t)row * c.destinationRowBytes;
        if (splitAlpha)
            ConvertVideoRow<true>(y, red, green, blue, y + width, out, width);
        else if (separateAlpha)
            ConvertVideoRow<true>(y, red, green, blue, c.alpha + (intptr_t)row * c.alphaStride.stride, out, width);
        else
            ConvertVideoRow<false>(y, red, green, blue, nullptr, out, width);
    }
}
