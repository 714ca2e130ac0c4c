/*
 * Implements bounds-checked pixel views and the buffer that owns its pixels. View operations
 * return early on empty images and pass the pixel work to the blitter, or for mode 3 to the
 * resampler. ImageBuffer fills the same inherited fields, so these operations work on it
 * unchanged; its sizing goes through Reformat, which keeps or replaces the allocation. Convert is
 * the exception that takes over the allocation of a temporary buffer.
 */
#include "Runtime/Textures/Image/ImageView.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Textures/Image/ImageBlitter.h"
#include "Runtime/Textures/Image/ImageResample.h"

// The range tests depend on the numeric order of the enumerators: a value placed inside a range is
// accepted without a change here.
bool ImageView::IsValidImageFormat(TextureFormat format)
{
    return (format >= kTexFormatAlpha8 && format <= kTexFormatBGR24) ||
           (format >= kTexFormatRGBA4444 && format <= kTexFormatRGBFloat) || format == kTexFormatRG16 ||
           format == kTexFormatR8 || format == kTexFormatABGR32Internal;
}

// A refused view still records its size, row bytes and format; only the null pixel pointer makes
// it empty.
ImageView::ImageView(int width, int height, int rowBytes, TextureFormat format, void* pixels)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    if (width > 0 && height > 0 && IsValidImageFormat(format))
        m_Image = static_cast<uint8_t*>(pixels);
}

bool ImageView::IsValid() const
{
    return m_Image != nullptr && m_Width > 0 && m_Height > 0 && IsValidImageFormat(m_Format);
}

ImageView ImageView::GetSubImage(int x, int y, int width, int height) const
{
    if (IsEmpty())
        return ImageView(0, 0, m_RowBytes, m_Format, nullptr);
    // The origin is clamped first and the size is then cut to what remains: on a width of 100, x =
    // 90 with width 20 gives 10. A negative x moves to 0 without shortening the width.
    x = x < 0 ? 0 : (x > m_Width ? m_Width : x);
    y = y < 0 ? 0 : (y > m_Height ? m_Height : y);
    width = width < m_Width - x ? width : m_Width - x;
    height = height < m_Height - y ? height : m_Height - y;
    if (width < 1 || height < 1)
        return ImageView(0, 0, m_RowBytes, m_Format, nullptr);
    // The result shares the pixels and keeps the parent's row bytes, so stepping down a row stays
    // in the same column. It is usable only while those pixels live.
    return ImageView(width, height, m_RowBytes, m_Format,
                     m_Image + (intptr_t)y * m_RowBytes + (intptr_t)x * GetImagePixelSize(m_Format));
}

void ImageView::BlitImage(const ImageView& source, int mode)
{
    // Tested before the mode, so an unsupported mode on an empty image logs nothing.
    if (source.IsEmpty() || IsEmpty())
        return;
    if (mode == 3)
    {
        ResampleImageHighQuality(source, *this);
        return;
    }
    if (mode < 0 || mode > 3)
    {
        ErrorString("Image resampling mode is not supported");
        return;
    }
    BlitImagePixels(source, *this, mode);
}

void ImageView::FlipImageY()
{
    if (!IsEmpty())
        FlipImagePixelsY(*this);
}

void ImageView::ClearImage(const ColorRGBA32& color, int channelMask)
{
    if (!IsEmpty())
        ClearImagePixels(*this, color, channelMask);
}

void ImageView::BlitImageAt(const ImageView& source, int x, int y)
{
    if (!source.IsEmpty() && !IsEmpty())
        BlitImagePixelsAt(source, *this, x, y);
}

ImageBuffer::ImageBuffer(int width, int height, TextureFormat format)
{
    Reformat(width, height, format, true);
}

ImageBuffer::~ImageBuffer()
{
    Release();
}

void ImageBuffer::Release()
{
    if (m_Image != nullptr)
        MORVA_FREE(kMemNewDelete, m_Image);
    m_Image = nullptr;
    m_Capacity = 0;
}

void ImageBuffer::Allocate()
{
    // Reads m_RowBytes and m_Height, which Reformat must have set already. If allocation fails,
    // m_Capacity stays at the 0 left by Release and the image is empty.
    const size_t bytes = (size_t)m_RowBytes * (size_t)m_Height;
    m_Image = static_cast<uint8_t*>(MORVA_MALLOC_ALIGNED(kMemNewDelete, bytes + kSpareBytes, 16));
    if (m_Image != nullptr)
        m_Capacity = bytes;
}

void ImageBuffer::Reformat(int width, int height, TextureFormat format, bool exact)
{
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = width > 0 ? width * GetImagePixelSize(format) : 0;
    if (width <= 0 || height <= 0 || !IsValidImageFormat(format))
    {
        Release();
        return;
    }
    const size_t needed = (size_t)m_RowBytes * (size_t)height;
    // A 64x64 RGBA32 buffer holds 16384 bytes; changing to 32x32 needs 4096 and keeps the
    // allocation unless exact is set. As m_Capacity leaves out the spare bytes, they fit whenever
    // needed does.
    const bool keep = m_Image != nullptr && (exact ? m_Capacity == needed : m_Capacity >= needed);
    if (!keep)
    {
        Release();
        Allocate();
    }
    // The spare bytes follow the present last row, not the end of the allocation, so they are
    // cleared again even when the memory is kept.
    if (m_Image != nullptr)
        memset(m_Image + needed, 0, kSpareBytes);
}

void ImageBuffer::Assign(const ImageView& source, bool exact)
{
    // Reformat may free the pixels that the copy would then read.
    if (&source == this)
        return;
    Reformat(source.GetWidth(), source.GetHeight(), source.GetFormat(), exact);
    BlitImage(source, 0);
}

void ImageBuffer::Convert(int width, int height, TextureFormat format, int mode)
{
    // The old pixels are the input, so the result is built in a second buffer before they are
    // released.
    ImageBuffer converted(width, height, format);
    converted.BlitImage(*this, mode);
    Release();
    m_Format = converted.m_Format;
    m_Width = converted.m_Width;
    m_Height = converted.m_Height;
    m_RowBytes = converted.m_RowBytes;
    m_Image = converted.m_Image;
    m_Capacity = converted.m_Capacity;
    // Ownership has moved to this buffer; without clearing the pointer, the temporary's destructor
    // would free the pixels now in use.
    converted.m_Image = nullptr;
    converted.m_Capacity = 0;
}

void ImageBuffer::ConvertIfNeeded(int width, int height, TextureFormat format, int mode)
{
    if (width != m_Width || height != m_Height || format != m_Format)
        Convert(width, height, format, mode);
}
