#pragma once
// [SECTION] Images in memory: a non-owning view of pixel rows and an owning buffer. A view
// keeps its pixels only when both sides are positive and the format is an image format
// (1-8, 13-23, 62, 63 or 1000); otherwise it is the empty image, on which every operation
// does nothing. Row order is the owner's (textures store the bottom row first).

#include <stddef.h>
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
    bool IsValid() const;

    // The rectangle {x, y, width, height} clamped to this image (same format and row bytes);
    // a side below 1 gives the empty view.
    ImageView GetSubImage(int x, int y, int width, int height) const;

    // Copies source into this image: mode 0 converts without scaling, 1 rescales by point
    // sampling, 2 bilinearly, 3 resamples with a high-quality filter.
    void BlitImage(const ImageView& source, int mode);
    void FlipImageY();
    // Mask bit 0 selects the colour channels, bit 1 alpha; refused for half and float images.
    void ClearImage(const ColorRGBA32& color, int channelMask = 3);
    // Copies source with its first pixel at (x, y), clipped to both images.
    void BlitImageAt(const ImageView& source, int x, int y);

protected:
    TextureFormat m_Format = kTexFormatNone;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Image = nullptr;
};

// An owning image with packed rows and 16 zeroed bytes after the last row (vector code may
// read whole 16-byte groups at the end), 16-byte aligned, in the new/delete label.
class ImageBuffer : public ImageView
{
public:
    ImageBuffer() = default;
    ImageBuffer(int width, int height, TextureFormat format);
    ~ImageBuffer();
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;

    // New size and format; the allocation stays when large enough (exactly as large with
    // exact). Pixels are not kept.
    void Reformat(int width, int height, TextureFormat format, bool exact = false);
    // Reformats to the source's shape and copies it (mode 0); nothing when source is this.
    void Assign(const ImageView& source, bool exact = false);
    // Rebuilds at the new size and format from the present pixels through BlitImage.
    void Convert(int width, int height, TextureFormat format, int mode);
    void ConvertIfNeeded(int width, int height, TextureFormat format, int mode);

    static constexpr int kSpareBytes = 16;

private:
    void Release();
    void Allocate();
    size_t m_Capacity = 0;  // bytes of the present allocation, spare bytes excluded
};
