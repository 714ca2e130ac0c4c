#include "Runtime/Textures/Image/ImageView.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Textures/Image/ImageBlitter.h"

bool ImageView::IsValidImageFormat(TextureFormat format)
{
    return (format >= kTexFormatAlpha8 && format <= kTexFormatBGR24) ||
           (format >= kTexFormatRGBA4444 && format <= kTexFormatRGBFloat) || format == kTexFormatRG16 ||
           format == kTexFormatR8 || format == kTexFormatABGR32Internal;
}

ImageView::ImageView(int width, int height, int rowBytes, TextureFormat format, void* pixels)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    if (width > 0 && height > 0 && IsValidImageFormat(format))
        m_Image = static_cast<uint8_t*>(pixels);
}

ImageView ImageView::GetSubView(int x, int y, int width, int height) const
{
    ImageView view(*this);
    view.m_Width = width;
    view.m_Height = height;
    if (m_Image != nullptr)
        view.m_Image = m_Image + (intptr_t)y * m_RowBytes + (intptr_t)x * GetImagePixelSize(m_Format);
    return view;
}

void ImageView::BlitImage(const ImageView& source, int mode)
{
    if (mode < 0 || mode > 2)
    {
        ErrorString("Image resampling mode is not supported");
        return;
    }
    if (source.m_Image != nullptr && m_Image != nullptr)
        BlitImagePixels(source, *this, mode);
}

void ImageView::FlipImageY()
{
    if (m_Image != nullptr)
        FlipImagePixelsY(*this);
}

void ImageView::ClearImage(const ColorRGBA32& color, int channelMask)
{
    if (m_Image != nullptr)
        ClearImagePixels(*this, color, channelMask);
}

void ImageView::BlitImageAt(int x, int y, const ImageView& source)
{
    if (source.m_Image != nullptr && m_Image != nullptr)
        BlitImagePixelsAt(source, *this, x, y);
}

ImageBuffer::ImageBuffer(int width, int height, TextureFormat format)
{
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = width * GetImagePixelSize(format);
    if (width > 0 && height > 0 && IsValidImageFormat(format))
    {
        const size_t bytes = (size_t)m_RowBytes * (size_t)height + kSpareBytes;
        m_Image = static_cast<uint8_t*>(MORVA_MALLOC(kMemNewDelete, bytes));
        memset(m_Image + bytes - kSpareBytes, 0, kSpareBytes);
    }
}

ImageBuffer::~ImageBuffer()
{
    if (m_Image != nullptr)
        MORVA_FREE(kMemNewDelete, m_Image);
}
