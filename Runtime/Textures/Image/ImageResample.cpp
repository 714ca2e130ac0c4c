/*
 * Scales one image into another with a filter chosen per axis, converting pixels before or after
 * filtering when the two formats differ. ResampleImageHighQuality asks ChooseResampleFormat for
 * one working format, puts temporary ImageBuffers where the source or destination is not in it,
 * and gives the same-format pair to ResampleStep. Float images that shrink on either axis go from
 * there to ResampleFloatPixels, the others to stb_image_resize. ResampleFloatPixels builds one
 * AxisWeights per axis from EvaluateResampleKernel, filters horizontally into temporary rows, then
 * vertically into the destination.
 */
#include "Runtime/Textures/Image/ImageResample.h"

#include <math.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Textures/Image/ImageView.h"

// The library's work memory comes from the temporary label; its symbols stay in this unit.
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
// The context is the last argument of stbir_resize, nullptr here, so both macros only evaluate and
// drop it.
#define STBIR_MALLOC(size, context) ((void)(context), AllocateWithLabel((size), 16, kMemTempAlloc))
#define STBIR_FREE(pointer, context) ((void)(context), FreeWithLabel((pointer), kMemTempAlloc))
#include <stb/stb_image_resize.h>

namespace
{
    // Order matters: ChooseResampleFormat returns the first entry that fits, so with RGBAFloat on
    // one side and RGBA32 on the other the work is done in RGBA32 bytes.
    constexpr TextureFormat kResampleFormats[] = {kTexFormatAlpha8,  kTexFormatRGB24,    kTexFormatBGR24,
                                                  kTexFormatRGBA32,  kTexFormatBGRA32,   kTexFormatARGB32,
                                                  kTexFormatRGBFloat, kTexFormatARGBFloat, kTexFormatRGBAFloat};

    bool IsFloatResampleFormat(TextureFormat f)
    {
        return f == kTexFormatRGBFloat || f == kTexFormatARGBFloat || f == kTexFormatRGBAFloat;
    }

    int ChannelCount(TextureFormat f)
    {
        switch (f)
        {
            case kTexFormatAlpha8: return 1;
            case kTexFormatRGB24:
            case kTexFormatBGR24:
            case kTexFormatRGBFloat: return 3;
            default: return 4;
        }
    }

    // Index of alpha within the interleaved channels, in memory order; -1 tells the library that
    // there is none.
    int AlphaChannel(TextureFormat f)
    {
        switch (f)
        {
            case kTexFormatAlpha8:
            case kTexFormatARGB32:
            case kTexFormatARGBFloat: return 0;
            case kTexFormatRGBA32:
            case kTexFormatBGRA32:
            case kTexFormatRGBAFloat: return 3;
            default: return -1;
        }
    }

    // Both views are in the same resample format.
    void ResampleStep(const ImageView& src, const ImageView& dst)
    {
        const TextureFormat format = src.GetFormat();
        const bool isFloat = IsFloatResampleFormat(format);
        // Each axis is judged alone: 256x64 to 128x64 shrinks in x only, so x uses the Mitchell
        // family and y the B-spline. An axis of unchanged size counts as not shrinking and is
        // still filtered.
        const bool shrinkX = dst.GetWidth() < src.GetWidth(), shrinkY = dst.GetHeight() < src.GetHeight();
        if (isFloat && (shrinkX || shrinkY))
        {
            ResampleFloatPixels(reinterpret_cast<const float*>(src.GetImageData()), src.GetWidth(), src.GetHeight(),
                                src.GetRowBytes(), reinterpret_cast<float*>(dst.GetImageData()), dst.GetWidth(),
                                dst.GetHeight(), dst.GetRowBytes(), ChannelCount(format),
                                shrinkX ? kResampleNonNegativeMitchell : kResampleCubicBSpline,
                                shrinkY ? kResampleNonNegativeMitchell : kResampleCubicBSpline);
            return;
        }
        const stbir_filter shrink = STBIR_FILTER_MITCHELL;
        // The premultiplied flag keeps the library from weighting colours by alpha, and the linear
        // colour space keeps it from applying an sRGB curve, so the channels are filtered
        // independently as stored.
        stbir_resize(src.GetImageData(), src.GetWidth(), src.GetHeight(), src.GetRowBytes(), dst.GetImageData(),
                     dst.GetWidth(), dst.GetHeight(), dst.GetRowBytes(), isFloat ? STBIR_TYPE_FLOAT : STBIR_TYPE_UINT8,
                     ChannelCount(format), AlphaChannel(format), STBIR_FLAG_ALPHA_PREMULTIPLIED, STBIR_EDGE_CLAMP,
                     STBIR_EDGE_CLAMP, shrinkX ? shrink : STBIR_FILTER_CUBICBSPLINE,
                     shrinkY ? shrink : STBIR_FILTER_CUBICBSPLINE, STBIR_COLORSPACE_LINEAR, nullptr);
    }

    // Weights of one axis: for each output pixel a first input index and `taps` weights
    // (input indices already clamped by the caller through Clamp).
    struct AxisWeights
    {
        int taps = 0;
        int* first = nullptr;
        float* weights = nullptr;
        // Fills the tables for one axis. When shrinking, the kernel is stretched by 1/scale so
        // that it covers every input pixel that falls into an output pixel: 8 to 4 gives scale
        // 0.5, radius 4 and 10 taps. On false the tables are incomplete and must not be read; the
        // destructor still frees whichever was allocated.
        bool Build(int inSize, int outSize, ResampleKernel kernel)
        {
            const float scale = (float)outSize / (float)inSize;
            const float radius = scale < 1.0f ? 2.0f / scale : 2.0f;
            // The two extra taps make up for start being rounded down, so the window reaches
            // center + radius for any fraction; surplus taps get weight 0.
            taps = (int)ceilf(radius) * 2 + 2;
            first = static_cast<int*>(MORVA_MALLOC(kMemTempAlloc, sizeof(int) * outSize));
            weights = static_cast<float*>(MORVA_MALLOC(kMemTempAlloc, sizeof(float) * (size_t)taps * outSize));
            if (first == nullptr || weights == nullptr)
                return false;
            for (int j = 0; j < outSize; ++j)
            {
                // For 8 to 4, output pixel 0 has its center at 1.0 and starts at floor(1 - 4) =
                // -3. Starts before the first pixel are kept here and clamped only when pixels are
                // fetched, because the distances below need the true position.
                const float center = ((float)j + 0.5f) / scale;  // in input pixel edges
                const int start = (int)floorf(center - radius);
                first[j] = start;
                float* w = weights + (size_t)j * taps;
                float total = 0.0f;
                for (int t = 0; t < taps; ++t)
                {
                    // Distance between pixel centres, in input pixels; shrinking rescales it to
                    // kernel units. In the 8 to 4 case tap 0 lies at -3.5, which becomes -1.75 and
                    // is still inside the support of 2.
                    float d = (float)(start + t) + 0.5f - center;
                    if (scale < 1.0f)
                        d *= scale;
                    w[t] = EvaluateResampleKernel(kernel, d);
                    total += w[t];
                }
                // Stretched kernels sum to roughly 1/scale rather than 1, so without this division
                // a flat image would change brightness when shrunk. A zero sum leaves all weights
                // at 0 instead of dividing by it.
                const float inverse = total != 0.0f ? 1.0f / total : 0.0f;
                for (int t = 0; t < taps; ++t)
                    w[t] *= inverse;
            }
            return true;
        }
        ~AxisWeights()
        {
            if (weights != nullptr)
                MORVA_FREE(kMemTempAlloc, weights);
            if (first != nullptr)
                MORVA_FREE(kMemTempAlloc, first);
        }
    };

    // Repeats the edge pixel: index -3 reads pixel 0 and index 9 of 8 reads pixel 7. Requires size
    // of at least 1.
    int Clamp(int i, int size) { return i < 0 ? 0 : (i >= size ? size - 1 : i); }
}

TextureFormat ChooseResampleFormat(TextureFormat source, TextureFormat destination)
{
    // The destination's format may serve as working format only if this drops no alpha: RGBA32 to
    // RGB24 works in RGBA32 and loses alpha in the final copy.
    const bool alphaKept = !HasAlphaTextureFormat(source) || HasAlphaTextureFormat(destination);
    for (TextureFormat f : kResampleFormats)
        if (f == source || (f == destination && alphaKept))
            return f;
    // Packed 16-bit formats cannot be filtered directly, so they work in a byte format with their
    // channels. The tests run in order: RGB565 with ARGB4444 gives ARGB32, because the format with
    // alpha is tested first.
    const auto either = [&](TextureFormat f) { return source == f || destination == f; };
    if (either(kTexFormatARGB4444))
        return kTexFormatARGB32;
    if (either(kTexFormatRGBA4444))
        return kTexFormatRGBA32;
    if (either(kTexFormatRGB565))
        return kTexFormatRGB24;
    return kTexFormatNone;
}

void ResampleImageHighQuality(const ImageView& src, const ImageView& dst)
{
    if (src.IsEmpty() || dst.IsEmpty())
        return;
    const TextureFormat work = ChooseResampleFormat(src.GetFormat(), dst.GetFormat());
    if (work == kTexFormatNone)
        return;
    // BlitImage is not const, but it writes only the pixels the view points at, not the view
    // itself.
    ImageView& out = const_cast<ImageView&>(dst);
    // Equal sizes are copied unfiltered, since the B-spline would soften them. The format test
    // comes first, so a pair without a working format is not copied even at equal size.
    if (src.GetWidth() == dst.GetWidth() && src.GetHeight() == dst.GetHeight())
    {
        out.BlitImage(src, 0);
        return;
    }
    // Conversion before filtering happens at source size, conversion after it at destination size.
    // RGBA4444 to RGB24 works in RGBA32, matches neither side and needs both buffers.
    const bool fromSource = work == src.GetFormat(), intoDestination = work == dst.GetFormat();
    if (fromSource && intoDestination)
    {
        ResampleStep(src, dst);
    }
    else if (fromSource)
    {
        ImageBuffer resampled(dst.GetWidth(), dst.GetHeight(), work);
        ResampleStep(src, resampled);
        out.BlitImage(resampled, 0);
    }
    else if (intoDestination)
    {
        ImageBuffer converted(src.GetWidth(), src.GetHeight(), work);
        converted.BlitImage(src, 0);
        ResampleStep(converted, dst);
    }
    else
    {
        ImageBuffer converted(src.GetWidth(), src.GetHeight(), work);
        converted.BlitImage(src, 0);
        ImageBuffer resampled(dst.GetWidth(), dst.GetHeight(), work);
        ResampleStep(converted, resampled);
        out.BlitImage(resampled, 0);
    }
}

// Kernel value at distance x, symmetric around 0 and zero from 2 outwards. Build relies on that
// support of 2 for its radius.
float EvaluateResampleKernel(ResampleKernel kernel, float x)
{
    x = fabsf(x);
    switch (kernel)
    {
        case kResampleMitchell:
        case kResampleNonNegativeMitchell:
        {
            float m = 0.0f;
            if (x < 1.0f)
                m = (16.0f + x * x * (21.0f * x - 36.0f)) / 18.0f;
            else if (x < 2.0f)
                m = (32.0f + x * (-60.0f + x * (36.0f - 7.0f * x))) / 18.0f;
            if (kernel == kResampleMitchell)
                return m;
            // Mitchell dips to about -0.036 near x = 1.43; adding 2/27 lifts it above zero. Over
            // the width of 4 this raises the area from 1 to 35/27, which the factor 27/35 brings
            // back to 1. The range test keeps the lift from reaching beyond the support.
            return x < 2.0f ? (m + 2.0f / 27.0f) * (27.0f / 35.0f) : 0.0f;
        }
        // The value at 0 is 2/3 and at 1 it is 1/6, so even a pixel centred on an input pixel
        // takes a third of its value from its neighbours.
        case kResampleCubicBSpline:
            if (x < 1.0f)
                return 2.0f / 3.0f + x * x * (0.5f * x - 1.0f);
            if (x < 2.0f)
                return (2.0f - x) * (2.0f - x) * (2.0f - x) / 6.0f;
            return 0.0f;
    }
    return 0.0f;
}

bool ResampleFloatPixels(const float* source, int sw, int sh, int sourceStride, float* destination, int dw, int dh,
                         int destinationStride, int channels, ResampleKernel horizontal, ResampleKernel vertical)
{
    if (source == nullptr || destination == nullptr || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || channels < 1 ||
        channels > 4)
        return false;
    AxisWeights wx, wy;
    if (!wx.Build(sw, dw, horizontal) || !wy.Build(sh, dh, vertical))
        return false;
    // Horizontal pass into dw x sh rows, then the vertical pass into the destination.
    const size_t rowFloats = (size_t)dw * channels;
    // The work area is dw by sh: 8x8 to 4x2 with 4 channels takes 16 floats for each of 8 rows. It
    // is the last allocation and precedes all writes, so a failure leaves the destination
    // untouched.
    float* rows = static_cast<float*>(MORVA_MALLOC(kMemTempAlloc, sizeof(float) * rowFloats * sh));
    if (rows == nullptr)
        return false;
    for (int y = 0; y < sh; ++y)
    {
        // Strides count bytes, hence the char pointer; the temporary rows are packed and stepped
        // in floats.
        const float* in = reinterpret_cast<const float*>(reinterpret_cast<const char*>(source) + (size_t)y * sourceStride);
        float* out = rows + rowFloats * y;
        for (int x = 0; x < dw; ++x)
        {
            const float* w = wx.weights + (size_t)x * wx.taps;
            float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int t = 0; t < wx.taps; ++t)
            {
                if (w[t] == 0.0f)
                    continue;
                // Taps beyond the edge all land on the edge pixel, which so collects their weights
                // and keeps the total at 1.
                const float* p = in + (size_t)Clamp(wx.first[x] + t, sw) * channels;
                for (int c = 0; c < channels; ++c)
                    sum[c] += w[t] * p[c];
            }
            for (int c = 0; c < channels; ++c)
                out[(size_t)x * channels + c] = sum[c];
        }
    }
    for (int y = 0; y < dh; ++y)
    {
        float* out = reinterpret_cast<float*>(reinterpret_cast<char*>(destination) + (size_t)y * destinationStride);
        const float* w = wy.weights + (size_t)y * wy.taps;
        // The vertical pass adds whole weighted rows, so the output row has to start at zero.
        for (size_t i = 0; i < rowFloats; ++i)
            out[i] = 0.0f;
        for (int t = 0; t < wy.taps; ++t)
        {
            if (w[t] == 0.0f)
                continue;
            const float* in = rows + rowFloats * Clamp(wy.first[y] + t, sh);
            for (size_t i = 0; i < rowFloats; ++i)
                out[i] += w[t] * in[i];
        }
    }
    MORVA_FREE(kMemTempAlloc, rows);
    return true;
}
