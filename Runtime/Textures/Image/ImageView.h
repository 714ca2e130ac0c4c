#pragma once
// [SECTION] Images in memory (first cut): a non-owning view of pixel rows and an owning
// buffer. A view keeps its pixels only when both sides are positive and the format is one
// the blitter can address (1-8, 13-23, 62, 63 or the internal 1000); otherwise it is empty.

#include <stdint.h>

#include "Runtime/Textures/TextureFormat.h"

struct ColorRGBA32;

class ImageView
{
public:
    ImageView() = default;
    ImageView(int width, int height, int rowBytes, TextureFormat format, void* pixels);

    static bool IsValidImageFormat(TextureFormat format);

    TextureFormat GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Image; }
    uint8_t* GetRowPtr(int y) const { return m_Image + (intptr_t)y * m_RowBytes; }
    bool IsEmpty() const { return m_Image == nullptr || m_Width <= 0 || m_Height <= 0; }

    // The rectangle {x, y, width, height} of this view, same format and row bytes; the
    // caller keeps it inside the view.
    ImageView GetSubView(int x, int y, int width, int height) const;

    // Modes 0 (copy), 1 (point rescale) and 2 (bilinear rescale) run the blitter from
    // source into this view.
    void BlitImage(const ImageView& source, int mode);
    void FlipImageY();
    void ClearImage(const ColorRGBA32& color, int channelMask = 3);
    void BlitImageAt(int x, int y, const ImageView& source);

protected:
    TextureFormat m_Format = kTexFormatNone;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Image = nullptr;
};

// An owning image with packed rows and zeroed spare bytes after the last row.
class ImageBuffer : public ImageView
{
public:
    ImageBuffer() = default;
    ImageBuffer(int width, int height, TextureFormat format);
    ~ImageBuffer();
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;

    static constexpr int kSpareBytes = 16;
};
