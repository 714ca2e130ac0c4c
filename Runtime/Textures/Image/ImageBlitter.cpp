/*
 * Copies, converts, rescales, clears and flips the pixels of image views. A blit picks its route
 * from the two formats, the sizes and the mode: a plain row copy, a row conversion, an integer
 * rescale or a float rescale. Apart from the plain copy, the routes describe one row at a time in
 * a BlitRowJob and hand it to a routine looked up by format, so the code here decides positions
 * and order while the routines deal with pixel layouts. Positions along a rescaled axis are 16.16
 * fixed point, where 0x10000 is one source pixel.
 */
#include "Runtime/Textures/Image/ImageBlitter.h"

#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Textures/Image/BlitterRows.h"
#include "Runtime/Textures/Image/ImageView.h"

namespace
{
    // Source sizes shifted left by 16 must fit a signed 32-bit integer.
    constexpr int kMaxRescaleSize = 32768;

    bool IsFloatOrHalf(TextureFormat f) { return IsFloatFormat(f) || IsHalfFormat(f); }
    int Min(int a, int b) { return a < b ? a : b; }
    int Max(int a, int b) { return a > b ? a : b; }

    void ReportNoRoute(TextureFormat source, TextureFormat destination)
    {
        // Two integers of 11 characters bring the text to 67 characters, so it fits with its
        // terminator.
        char message[96];
        snprintf(message, sizeof(message), "Blit from format %d to format %d is not supported", (int)source, (int)destination);
        ErrorString(message);
    }

    // The converter must have been made for exactly this pair of formats. Destination pixels
    // outside the common top-left area keep their content.
    void ConvertImageRows(const ImageView& src, const ImageView& dst, RowConverter& converter)
    {
        const int rows = Min(src.GetHeight(), dst.GetHeight());
        BlitRowJob job;
        job.count = (uint64_t)Min(src.GetWidth(), dst.GetWidth());
        // A step of 0x10000 takes one source pixel for each destination pixel, so nothing is
        // scaled.
        job.xStep = 0x10000;
        job.sourceWidth = (uint32_t)src.GetWidth();
        for (int y = 0; y < rows; ++y)
        {
            job.source = src.GetRowPtr(y);
            job.destination = dst.GetRowPtr(y);
            converter.ConvertRow(job);
        }
    }

    // Both views must have the same format, since the byte count comes from the source alone. Rows
    // are copied one by one because a view may cover part of a wider image, where the bytes
    // between rows belong to other pixels.
    void CopyRows(const ImageView& src, const ImageView& dst)
    {
        const int rows = Min(src.GetHeight(), dst.GetHeight());
        const size_t bytes = (size_t)Min(src.GetWidth(), dst.GetWidth()) * (size_t)GetImagePixelSize(src.GetFormat());
        for (int y = 0; y < rows; ++y)
            memcpy(dst.GetRowPtr(y), src.GetRowPtr(y), bytes);
    }

    // Where sampling starts on one axis and how far it moves per destination pixel, both in 16.16
    // fixed point.
    struct AxisStep
    {
        uint32_t start;
        int32_t step;
    };

    // Samples at the centre of each destination pixel's span. Going from 4 to 2 gives step 0x20000
    // and start 0x10000, which picks pixels 1 and 3; going from 2 to 4 gives step 0x8000 and start
    // 0x4000, which picks 0, 0, 1, 1. The step fits 32 bits because the caller rejects sides of
    // 32768 or more.
    AxisStep PointAxis(int s, int d)
    {
        const int32_t step = (int32_t)(((int64_t)s << 16) / d);
        return {(uint32_t)step >> 1, step};
    }

    AxisStep BilinearAxis(int s, int d)
    {
        if (d < s)
        {
            // When shrinking, the half pixel taken off the start makes whole positions fall on
            // source pixel centres. Going from 4 to 2 starts at 0x8000 with step 0x20000, so the
            // positions are 0.5 and 2.5. The step is at least 0x10000 here, so the start can't
            // drop below zero.
            const int32_t step = (int32_t)(((int64_t)s << 16) / d);
            return {((uint32_t)step >> 1) - 0x8000u, step};
        }
        // When not shrinking, the first and last pixels of both sides line up: from 2 to 3 the
        // step is 0x8000 and the positions are 0, 0.5 and 1. A destination of 1 means a source of
        // 1 here; Max avoids the division by zero and the step becomes 0.
        const uint32_t step = (((uint32_t)s << 16) - 0x10000u) / (uint32_t)Max(d - 1, 1);
        return {0, (int32_t)step};
    }

    // The first of the preference list that equals either format.
    TextureFormat BilinearWorkingFormat(TextureFormat a, TextureFormat b)
    {
        static constexpr TextureFormat kPreference[] = {
            kTexFormatARGB32, kTexFormatABGR32Internal, kTexFormatBGRA32, kTexFormatRGBA32, kTexFormatRGB24, kTexFormatBGR24,
            kTexFormatRGB565, kTexFormatARGB4444, kTexFormatRGBA4444, kTexFormatAlpha8, kTexFormatGrey8Internal};
        for (TextureFormat f : kPreference)
            if (f == a || f == b)
                return f;
        // Neither format is listed, so the caller falls back to ARGB32.
        return kTexFormatNone;
    }

    // Walks the destination rows, finds the one or two source rows behind each, and filters them
    // in a working format h. Source rows are converted to h before the kernel and its output
    // converted after it, where the formats differ. Expects mode 1 or 2 and non-empty views, which
    // BlitImagePixels has checked.
    void RescaleInteger(const ImageView& src, const ImageView& dst, int mode)
    {
        const TextureFormat sf = src.GetFormat(), df = dst.GetFormat();
        TextureFormat h;
        if (sf == df)
            h = sf;
        else if (mode == 1)
            h = src.GetWidth() > dst.GetWidth() ? sf : df;
        else
            h = BilinearWorkingFormat(sf, df);

        BlitRowFunction kernel = nullptr;
        if (h != kTexFormatNone)
            kernel = GetRowFunction(h, h, mode == 1 ? kRowPointSample : kRowBilinear);
        // With no kernel for the chosen format, ARGB32 becomes the working format, which can mean
        // a conversion on both sides.
        if (kernel == nullptr)
        {
            h = kTexFormatARGB32;
            kernel = GetRowFunction(h, h, mode == 1 ? kRowPointSample : kRowBilinear);
        }

        const bool convertSource = h != sf, convertOutput = h != df;
        RowConverter sourceConverter, outputConverter;
        // Both converters are made before memory is allocated or a pixel is written, so a failure
        // here leaves nothing to undo.
        if ((convertSource && !MakeRowConverter(sf, h, sourceConverter)) ||
            (convertOutput && !MakeRowConverter(h, df, outputConverter)))
        {
            ReportNoRoute(sf, df);
            return;
        }

        const int sw = src.GetWidth(), sh = src.GetHeight(), dw = dst.GetWidth(), dh = dst.GetHeight();
        const AxisStep ax = mode == 1 ? PointAxis(sw, dw) : BilinearAxis(sw, dw);
        const AxisStep ay = mode == 1 ? PointAxis(sh, dh) : BilinearAxis(sh, dh);

        const int pixel = GetImagePixelSize(h);
        // One block holds the temporary rows, each long enough for the widest converted row plus a
        // pixel. A bilinear blit from 100 to 50 wide that converts on both sides gets 3 rows of
        // 101 pixels: two source caches, then the output row.
        const int rowPixels = Max(convertSource ? sw : 0, convertOutput ? dw : 0) + 1;
        const int rowCount = (convertSource ? (mode == 2 ? 2 : 1) : 0) + (convertOutput ? 1 : 0);
        const size_t rowBytes = (size_t)rowPixels * (size_t)pixel;
        uint8_t* temp = nullptr;
        if (rowCount > 0)
        {
            temp = static_cast<uint8_t*>(MORVA_MALLOC(kMemNewDelete, rowBytes * (size_t)rowCount));
            memset(temp, 0, rowBytes * (size_t)rowCount);
        }
        uint8_t* cacheA = convertSource ? temp : nullptr;
        uint8_t* cacheB = convertSource && mode == 2 ? temp + rowBytes : cacheA;
        uint8_t* outputRow = convertOutput ? temp + rowBytes * (size_t)(rowCount - 1) : nullptr;
        // The source row numbers now held in cacheA and cacheB; -1 matches no row, so the first
        // pass fills them.
        int rowA = -1, rowB = -1;

        BlitRowJob convertJob;
        convertJob.count = (uint64_t)sw;
        convertJob.xStep = 0x10000;
        convertJob.sourceWidth = (uint32_t)sw;

        BlitRowJob job;
        job.count = (uint64_t)dw;
        job.x = ax.start;
        job.xStep = ax.step;
        job.sourceWidth = (uint32_t)sw;
        uint32_t y = ay.start;
        for (int j = 0; j < dh; ++j, y += (uint32_t)ay.step)
        {
            // The integer part of y selects the upper row. The lower neighbour is clamped, so the
            // last source row is blended with itself instead of reading past the image.
            const int r0 = Min((int)(y >> 16), sh - 1);
            const int r1 = r0 + 1 < sh ? r0 + 1 : r0;
            if (convertSource)
            {
                if (rowA != r0)
                {
                    // Moving down by one source row makes the old lower row the new upper one.
                    // Swapping the pointers saves a conversion: with rows 0 and 1 cached and r0
                    // now 1, row 1 moves to cacheA, and row 2 is then converted over row 0.
                    if (mode == 2 && rowB == r0)
                    {
                        uint8_t* t = cacheA;
                        cacheA = cacheB;
                        cacheB = t;
                        rowB = rowA;
                    }
                    else
                    {
                        convertJob.source = src.GetRowPtr(r0);
                        convertJob.destination = cacheA;
                        sourceConverter.ConvertRow(convertJob);
                    }
                    rowA = r0;
                }
                if (mode == 2 && rowB != r1)
                {
                    // At the bottom edge both rows are the same, so the converted pixels are
                    // copied instead of converted again.
                    if (r1 == r0)
                        memcpy(cacheB, cacheA, rowBytes);
                    else
                    {
                        convertJob.source = src.GetRowPtr(r1);
                        convertJob.destination = cacheB;
                        sourceConverter.ConvertRow(convertJob);
                    }
                    rowB = r1;
                }
                job.source = cacheA;
                job.source2 = cacheB;
            }
            else
            {
                job.source = src.GetRowPtr(r0);
                job.source2 = src.GetRowPtr(r1);
            }
            job.destination = convertOutput ? outputRow : dst.GetRowPtr(j);
            // The low 16 bits of y are the distance from r0 towards r1, so 0x8000 is halfway.
            job.fraction = y & 0xFFFF;
            kernel(job);
            if (convertOutput)
            {
                BlitRowJob out;
                out.source = outputRow;
                out.destination = dst.GetRowPtr(j);
                out.count = (uint64_t)dw;
                out.xStep = 0x10000;
                out.sourceWidth = (uint32_t)dw;
                outputConverter.ConvertRow(out);
            }
        }
        if (temp != nullptr)
            MORVA_FREE(kMemNewDelete, temp);
    }

    // Filters straight from source to destination rows with no caches, because the two formats
    // must be equal. Float and half formats that differ from each other are refused here with a
    // message.
    void BilinearBlitFloat(const ImageView& src, const ImageView& dst)
    {
        if (src.GetFormat() != dst.GetFormat())
        {
            ErrorString("Bilinear floating-point blitter is not supported for different pixel formats");
            return;
        }
        const BlitRowFunction kernel = GetFloatBilinearFunction(src.GetFormat());
        const int sw = src.GetWidth(), sh = src.GetHeight(), dw = dst.GetWidth(), dh = dst.GetHeight();
        const AxisStep ax = BilinearAxis(sw, dw);
        const AxisStep ay = BilinearAxis(sh, dh);
        BlitRowJob job;
        job.count = (uint64_t)dw;
        job.x = ax.start;
        job.xStep = ax.step;
        job.sourceWidth = (uint32_t)sw;
        uint32_t y = ay.start;
        for (int j = 0; j < dh; ++j, y += (uint32_t)ay.step)
        {
            const int r0 = Min((int)(y >> 16), sh - 1);
            const int r1 = r0 + 1 < sh ? r0 + 1 : r0;
            job.source = src.GetRowPtr(r0);
            job.source2 = src.GetRowPtr(r1);
            job.destination = dst.GetRowPtr(j);
            // Scales the 16-bit fraction to the range from 0 up to but not including 1; 0x8000
            // becomes 0.5.
            job.fractionFloat = (float)(y & 0xFFFF) * (1.0f / 65536.0f);
            kernel(job);
        }
    }

    void ConvertWith(const ImageView& src, const ImageView& dst)
    {
        RowConverter converter;
        if (!MakeRowConverter(src.GetFormat(), dst.GetFormat(), converter))
        {
            ReportNoRoute(src.GetFormat(), dst.GetFormat());
            return;
        }
        ConvertImageRows(src, dst, converter);
    }

    // Any rescale here is bilinear, in mode 1 as well.
    void BlitFloatImagePixels(const ImageView& src, const ImageView& dst, bool resize)
    {
        const TextureFormat sf = src.GetFormat(), df = dst.GetFormat();
        const bool sourceFloat = IsFloatOrHalf(sf), destinationFloat = IsFloatOrHalf(df);
        if (!resize)
        {
            ConvertWith(src, dst);
            return;
        }
        if (sourceFloat && destinationFloat)
        {
            BilinearBlitFloat(src, dst);
            return;
        }
        // Check the route before making the intermediate image.
        RowConverter probe;
        if (!MakeRowConverter(sf, df, probe))
        {
            ReportNoRoute(sf, df);
            return;
        }
        // Exactly one side is float from here on. Filtering is done in that float format, so a
        // float source is scaled before conversion and a float destination after it. The probe
        // serves both branches because each converts from sf to df.
        if (sourceFloat)
        {
            ImageBuffer scaled(dst.GetWidth(), dst.GetHeight(), sf);
            BilinearBlitFloat(src, scaled);
            ConvertImageRows(scaled, dst, probe);
        }
        else
        {
            ImageBuffer converted(src.GetWidth(), src.GetHeight(), df);
            ConvertImageRows(src, converted, probe);
            BilinearBlitFloat(converted, dst);
        }
    }
}

int GetImagePixelSize(TextureFormat format)
{
    // The two internal formats are answered before the general format lookup is reached.
    if (format == kTexFormatABGR32Internal)
        return 4;
    if (format == kTexFormatGrey8Internal)
        return 1;
    return GetBytesFromTextureFormat(format);
}

// Rectangles that don't overlap give a width or height of 0, never a negative one. {0, 0, 10, 10}
// and {8, -2, 5, 5} give x 8, y 0, width 2 and height 3.
RectInt IntersectRectInt(const RectInt& a, const RectInt& b)
{
    RectInt r;
    r.x = Max(a.x, b.x);
    r.y = Max(a.y, b.y);
    r.width = Max(0, Min(a.x + a.width, b.x + b.width) - r.x);
    r.height = Max(0, Min(a.y + a.height, b.y + b.height) - r.y);
    return r;
}

void BlitImagePixels(const ImageView& src, const ImageView& dst, int mode)
{
    if (src.IsEmpty() || dst.IsEmpty())
        return;
    const TextureFormat sf = src.GetFormat(), df = dst.GetFormat();
    // Modes other than 1 and 2 never scale, and equal sizes need no scaling whatever the mode is.
    const bool resize = (src.GetWidth() != dst.GetWidth() || src.GetHeight() != dst.GetHeight()) && (mode == 1 || mode == 2);
    // Tested first, so equal formats need no converter and have no size limit when they aren't
    // scaled.
    if (sf == df && !resize)
    {
        CopyRows(src, dst);
        return;
    }
    if (resize && (Max(src.GetWidth(), src.GetHeight()) >= kMaxRescaleSize ||
                   Max(dst.GetWidth(), dst.GetHeight()) >= kMaxRescaleSize))
    {
        ReportNoRoute(sf, df);
        return;
    }
    if (IsFloatOrHalf(sf) || IsFloatOrHalf(df))
    {
        BlitFloatImagePixels(src, dst, resize);
        return;
    }
    if (!resize)
    {
        ConvertWith(src, dst);
        return;
    }
    RescaleInteger(src, dst, mode);
}

// Builds one packed pixel value and a mask of the bits to write, then runs a clear routine chosen
// by pixel size over the rows.
void ClearImagePixels(const ImageView& view, const ColorRGBA32& color, int channelMask)
{
    if (view.IsEmpty())
        return;
    const TextureFormat format = view.GetFormat();
    if (IsFloatOrHalf(format))
    {
        ErrorString("Clearing float images not supported in player");
        return;
    }
    if (!HasOwnPixelFormatDesc(format))
    {
        ReportNoRoute(format, format);
        return;
    }
    const PixelFormatDesc& d = GetPixelFormatDesc(format);
    const uint32_t word = color.AsUInt32();
    // Move each 8-bit channel so its top bit lands on the top bit of the format's field.
    auto place = [](uint32_t channel8, const PixelChannelDesc& c) -> uint32_t {
        if (c.bits == 0)
            return 0;
        // A 5-bit field at bit 11 gives shift 8, so 0x9C becomes 0x9C00 and the mask leaves
        // 0x9800. The same field at bit 0 gives shift -3 and 0x13. The mask drops the low bits
        // that the field can't hold.
        const int shift = c.shift + c.bits - 8;
        const uint32_t moved = shift >= 0 ? channel8 << shift : channel8 >> -shift;
        return moved & (uint32_t)c.mask;
    };
    const uint32_t value = place(word & 0xFF, d.r) | place((word >> 8) & 0xFF, d.g) | place((word >> 16) & 0xFF, d.b) |
                           place(word >> 24, d.a);
    const uint32_t writeMask = ((channelMask & 1) ? (uint32_t)(d.r.mask | d.g.mask | d.b.mask) : 0u) |
                               ((channelMask & 2) ? (uint32_t)d.a.mask : 0u);
    const BlitRowFunction clear = GetClearFunction(d.bytesPerPixel);
    BlitRowJob job;
    job.count = (uint64_t)view.GetWidth();
    // The job's sampling fields are reused here: x carries the bits to set and fraction the mask
    // of bits outside the selected channels.
    job.x = value & writeMask;
    job.fraction = ~writeMask;
    for (int y = 0; y < view.GetHeight(); ++y)
    {
        job.destination = view.GetRowPtr(y);
        clear(job);
    }
}

void FlipImagePixelsY(const ImageView& view)
{
    if (view.IsEmpty() || view.GetHeight() < 2)
        return;
    const TextureFormat format = view.GetFormat();
    const int pixel = GetImagePixelSize(format);
    int unit, count;
    // Half and float rows are swapped by component and other rows by whole pixel. Ten pixels of 8
    // bytes in a half format make 40 units of 2 bytes.
    if (IsHalfFormat(format))
    {
        unit = 2;
        count = view.GetWidth() * pixel / 2;
    }
    else if (IsFloatFormat(format))
    {
        unit = 4;
        count = view.GetWidth() * pixel / 4;
    }
    else
    {
        unit = pixel;
        count = view.GetWidth();
    }
    const BlitRowFunction swap = GetRowSwapFunction(unit);
    if (swap == nullptr)
        return;
    BlitRowJob job;
    job.count = (uint64_t)count;
    // The two indices meet in the middle, so an odd height leaves its centre row in place.
    for (int top = 0, bottom = view.GetHeight() - 1; top < bottom; ++top, --bottom)
    {
        job.destination = view.GetRowPtr(top);
        job.source = view.GetRowPtr(bottom);
        swap(job);
    }
}

void BlitImagePixelsAt(const ImageView& src, const ImageView& dst, int x, int y)
{
    if (src.IsEmpty() || dst.IsEmpty())
        return;
    const RectInt r = IntersectRectInt({0, 0, dst.GetWidth(), dst.GetHeight()}, {x, y, src.GetWidth(), src.GetHeight()});
    if (r.width <= 0 || r.height <= 0)
        return;
    // Clipping at the left or top moves the start inside the source: with x = -3 and a
    // 10-pixel-wide source, r.x is 0 and the copy starts at source column 3 with at most 7
    // columns. Both sub-images have the same size.
    BlitImagePixels(src.GetSubImage(r.x - x, r.y - y, r.width, r.height), dst.GetSubImage(r.x, r.y, r.width, r.height), 0);
}
