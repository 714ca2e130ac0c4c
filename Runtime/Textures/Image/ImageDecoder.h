#pragma once
// [SECTION] PNG and JPEG decoding from a byte source into rows of a caller's pixels.
// A decoder is a single-use stack object: created closed, opened by SetSource (which reads
// the header), decodes once. Any failure closes it and sets the error flag, after which
// nothing more happens. Library errors never escape: they jump back into the decoder.

#include <stdint.h>

#include "Runtime/Textures/TextureFormat.h"

class ImageDecoder
{
public:
    // (user data, destination, byte count) -> bytes delivered; 0 at the end.
    using ReadFunction = uint64_t (*)(void* userData, void* destination, uint64_t bytes);

    ImageDecoder() = default;
    virtual ~ImageDecoder() = default;
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;

    // Stores the source and reads the header.
    virtual void SetSource(void* userData, ReadFunction read);
    virtual void ReadHeader() = 0;
    // Writes width x height pixels in format; with flip the file's first row goes last.
    virtual void Decode(uint8_t* pixels, int rowBytes, bool flip, TextureFormat format) = 0;

    bool HasError() const { return m_Error; }
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }

protected:
    uint64_t ReadSource(void* destination, uint64_t bytes) { return m_Read != nullptr ? m_Read(m_UserData, destination, bytes) : 0; }

    bool m_Error = false;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    void* m_UserData = nullptr;
    ReadFunction m_Read = nullptr;
};

// Decodes into ARGB32, RGBA32 or BGRA32: every colour type and bit depth, interlaced or
// not, transparency chunks as alpha, gamma chunks corrected to a display gamma of 2.0.
class PngDecoder : public ImageDecoder
{
public:
    ~PngDecoder() override;
    void ReadHeader() override;
    void Decode(uint8_t* pixels, int rowBytes, bool flip, TextureFormat format) override;

    // Clear by default: checksum errors are ignored and the data used.
    void SetStrictChecksums(bool strict) { m_StrictChecksums = strict; }

private:
    struct Library;
    void Fail();
    void* m_Png = nullptr;   // png_structp
    void* m_Info = nullptr;  // png_infop
    uint8_t** m_Rows = nullptr;
    bool m_StrictChecksums = false;
    friend struct PngDecoderAccess;
};

// Decodes into RGB24, RGBA32 (opaque), ARGB32, BGR24 or BGRA32. A short source ends at an
// appended end-of-image marker; the library fills the rows it cannot decode.
class JpegDecoder : public ImageDecoder
{
public:
    ~JpegDecoder() override;
    void ReadHeader() override;
    void Decode(uint8_t* pixels, int rowBytes, bool flip, TextureFormat format) override;

private:
    void Close();
    void Fail();
    void* m_Decompress = nullptr;  // jpeg_decompress_struct
    void* m_ErrorManager = nullptr;
    friend struct JpegDecoderAccess;
};

// The byte source LoadImage passes: reads advance through one block of memory.
struct MemoryImageSource
{
    const uint8_t* next;
    uint64_t remaining;
    static uint64_t Read(void* userData, void* destination, uint64_t bytes);
};

// 8 x 8 RGB24 (192 bytes), a red question mark on white, first row the texture's bottom row.
constexpr int kErrorImageSize = 8;
extern const uint8_t kErrorImageRGB24[192];
