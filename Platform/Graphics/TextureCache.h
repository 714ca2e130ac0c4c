#pragma once
// [SECTION] The texture cache in place of the system's video helpers: pixel buffers
// (BGRA, plain memory) and GL textures made from them through a cache bound to a context.
// Either step can be made to fail with a status, as the system's can. A cache texture owns
// its GL name: releasing it deletes the texture. Status 0 is success. The system's texture
// shares the image's memory; the stand-in copies the image into the texture when it is
// made, so later writes to the image do not show.
// The Metal cache is Platform/Metal/MetalTextureCache.h.

#include <stdint.h>

namespace host
{
    class GLContext;
    struct TextureCache;
    struct TextureCacheTexture;
    struct PixelBuffer;

    enum : uint32_t { kPixelFormatBGRA = 0x42475241 };  // 'BGRA'

    struct PixelBufferAttributes
    {
        uint32_t pixelFormat;
        int32_t width;
        int32_t height;
        bool openGLESCompatible;
        bool metalCompatible;
        bool ioSurfaceProperties;  // an (empty) IOSurface properties dictionary was given
    };

    // Null on failure (sizes of 0 or less, an unknown format).
    PixelBuffer* CreatePixelBuffer(int32_t width, int32_t height, uint32_t pixelFormat,
                                   const PixelBufferAttributes& attributes);
    void ReleasePixelBuffer(PixelBuffer* buffer);
    const PixelBufferAttributes* GetPixelBufferAttributes(const PixelBuffer* buffer);
    // Rows of width x 4 bytes, top row first; null for a null buffer.
    uint8_t* GetPixelBufferBaseAddress(PixelBuffer* buffer);

    int32_t TextureCacheCreate(GLContext* context, TextureCache** outCache);
    void TextureCacheFlush(TextureCache* cache);
    int TextureCacheFlushCount(const TextureCache* cache);
    void TextureCacheRelease(TextureCache* cache);
    // A GL texture over the image's plane: the calls go through the GL table in use. The
    // size must be the image's.
    int32_t TextureCacheCreateTextureFromImage(TextureCache* cache, PixelBuffer* image, uint32_t target,
                                               int32_t internalFormat, int32_t width, int32_t height,
                                               uint32_t format, uint32_t type, int32_t plane,
                                               TextureCacheTexture** outTexture);
    uint32_t TextureCacheTextureName(const TextureCacheTexture* texture);
    void TextureCacheTextureRelease(TextureCacheTexture* texture);

    // [SECTION] Stand-in controls (tests): the status the next creations answer (0: succeed).
    void StandInTextureCacheCreateStatus(int32_t status);
    void StandInTextureCacheTextureStatus(int32_t status);
    // Caches, cache textures and pixel buffers alive.
    int GetLiveTextureCacheObjectCount();
}
