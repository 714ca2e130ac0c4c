/*
 * Decodes a picture in memory straight into level 0 of a texture, choosing the decoder from the
 * first byte alone. DecodeInto opens the bytes, has PrepareTexture fit the storage to the size the
 * decoder reports, then writes the rows there. Failures come back as one false to LoadImage, which
 * puts the error image in place and goes on to the same upload as a good picture.
 */
#include "Runtime/Textures/ImageLoading.h"

#include <string.h>

#include "Runtime/Textures/Image/ImageDecoder.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    // Reuses the texture's storage when it already holds a width x height image of format.
    bool PrepareTexture(Texture2D& texture, int width, int height, TextureFormat format, ImageView& out)
    {
        // Either the creation flag or an existing second level counts as wanting mips, so a
        // re-initialised texture keeps that choice.
        const bool mips = (texture.GetCreationOptions() & Texture2D::kMipChain) != 0 || texture.GetMipmapCount() > 1;
        const SharedTextureData* data = texture.GetPixelData();
        const bool reuse = data != nullptr && data->HasBuffer() && data->GetWidth() == width && data->GetHeight() == height &&
                           data->GetFormat() == format;
        if (!reuse &&
            !texture.InitTexture(width, height, format, (mips ? (uint32_t)Texture2D::kMipChain : 0u) | Texture2D::kNoFill, 1, -1, 0))
            return false;
        return texture.GetWritableImage(out, 0, 0);
    }

    bool DecodeInto(Texture2D& texture, ImageDecoder& decoder, const uint8_t* data, size_t size, TextureFormat format)
    {
        MemoryImageSource source = { data, (uint64_t)size };
        decoder.SetSource(&source, MemoryImageSource::Read);
        // A source rejected here returns before PrepareTexture, so its width and height never size
        // the storage.
        if (decoder.HasError())
            return false;
        ImageView level;
        if (!PrepareTexture(texture, (int)decoder.GetWidth(), (int)decoder.GetHeight(), format, level))
            return false;
        decoder.Decode(level.GetImageData(), level.GetRowBytes(), true, format);
        return !decoder.HasError();
    }
}

bool LoadImage(Texture2D& texture, const uint8_t* data, size_t size, uint32_t options, bool markNonReadable)
{
    (void)options;  // see kLoadImageCompress
    texture.MakeDataUnique();
    bool loaded = false;
    // The size test also guards the read of data[0] below.
    if (data != nullptr && size != 0)
    {
        if (data[0] == 0xFF)
        {
            JpegDecoder decoder;
            loaded = DecodeInto(texture, decoder, data, size, kTexFormatRGB24);
        }
        else if (data[0] == 0x89)
        {
            PngDecoder decoder;
            loaded = DecodeInto(texture, decoder, data, size, kTexFormatARGB32);
        }
    }
    if (!loaded)
    {
        if (!texture.InitTexture(kErrorImageSize, kErrorImageSize, kTexFormatRGB24, 0, 1, -1, 0))
            return false;
        texture.MakeDataUnique();
        memcpy(texture.GetPixelData()->GetData(), kErrorImageRGB24, sizeof(kErrorImageRGB24));
    }
    // Marked before the upload call, so the CPU pixels are still there for it to read.
    if (markNonReadable)
        texture.MarkNoLongerReadable();
    texture.UpdateImageData();
    return true;
}
