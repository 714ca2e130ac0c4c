/*
 * Turns PNG or JPEG bytes into texture pixels, with the error image as the fallback result. Decode
 * looks at the first byte and hands a decoder to DecodeInto, which shapes the storage through
 * PrepareTexture and decodes into it without a temporary image. LoadImage is the one place that
 * reacts to a failure, and both outcomes end in the same Apply call.
 */
#include "Runtime/Textures/LoadImage.h"

#include <string.h>

#include "Runtime/Textures/Image/ImageDecoder.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    // Level 0 of a storage of width x height in format: the present one when it fits, else
    // one made anew (unfilled: the decoder writes every row).
    bool PrepareTexture(Texture2D& texture, uint32_t width, uint32_t height, TextureFormat format, ImageView& level)
    {
        const bool mips = (texture.GetCreationOptions() & Texture2D::kMipChain) != 0 || texture.GetMipmapCount() > 1;
        const SharedTextureData* data = texture.GetPixelData();
        // Size and format must all match: a 64 x 64 RGB24 texture is reused for a 64 x 64 JPEG but
        // made anew for a PNG of that size, which needs ARGB32.
        const bool reuse = data != nullptr && data->HasBuffer() && (uint32_t)data->GetWidth() == width &&
                           (uint32_t)data->GetHeight() == height && data->GetFormat() == format;
        if (!reuse)
        {
            const uint32_t options = (mips ? (uint32_t)Texture2D::kMipChain : 0u) | Texture2D::kNoFill;
            if (!texture.InitTexture((int)width, (int)height, format, options, 1, -1, 0))
                return false;
        }
        return texture.GetWritableImage(level, 0, 0) && level.IsValid();
    }

    bool DecodeInto(Texture2D& texture, ImageDecoder& decoder, const uint8_t* data, size_t size, TextureFormat format)
    {
        MemoryImageSource source{data, size};
        decoder.SetSource(&source, &MemoryImageSource::Read);
        // Checked before the size is used, so a rejected source leaves the present storage alone.
        if (decoder.HasError())
            return false;
        ImageView level;
        if (!PrepareTexture(texture, decoder.GetWidth(), decoder.GetHeight(), format, level))
            return false;
        decoder.Decode(level.GetImageData(), level.GetRowBytes(), true, format);
        // An error during decoding may leave rows half written; returning false makes LoadImage
        // replace them.
        return !decoder.HasError();
    }

    bool Decode(Texture2D& texture, const uint8_t* data, size_t size)
    {
        // An empty input has no first byte to read, so it counts as a failed decode.
        if (data == nullptr || size == 0)
            return false;
        if (data[0] == 0xFF)
        {
            JpegDecoder decoder;
            return DecodeInto(texture, decoder, data, size, kTexFormatRGB24);
        }
        if (data[0] == 0x89)
        {
            PngDecoder decoder;
            return DecodeInto(texture, decoder, data, size, kTexFormatARGB32);
        }
        return false;
    }
}

bool LoadImage(Texture2D& texture, const uint8_t* data, size_t size, uint32_t, bool markNonReadable)
{
    // Done before decoding because the pixels may be written into the storage the texture already
    // has.
    texture.MakeDataUnique();
    if (!Decode(texture, data, size))
    {
        if (!texture.InitTexture(kErrorImageSize, kErrorImageSize, kTexFormatRGB24, 0, 1, -1, 0))
            return false;
        texture.MakeDataUnique();
        memcpy(texture.GetPixelData()->GetData(), kErrorImageRGB24, sizeof(kErrorImageRGB24));
    }
    // Not readable afterwards also means never reloaded; Apply rebuilds the mips and uploads.
    texture.Apply(true, markNonReadable);
    return true;
}
