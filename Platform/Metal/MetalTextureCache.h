#pragma once
// [SECTION] The Metal texture cache, beside the OpenGL ES one (Platform/Graphics/TextureCache.h):
// Metal textures made from pixel buffers through a cache bound to a device. The system's
// cache lends the buffer's own memory to the texture; the stand-in copies the buffer's BGRA
// rows into a new texture of the device when the texture is made, so later writes to the
// buffer do not show. Creation can be made to fail with a status, as the system's can.
// Status 0 is success; a cache texture holds its Metal texture until it is released.
//
//   mtl::TextureCache* cache = nullptr;
//   mtl::TextureCacheCreate(device, &cache);
//   mtl::CacheTexture* texture = nullptr;
//   mtl::TextureCacheCreateTextureFromImage(cache, buffer, mtl::kPixelFormatBGRA8Unorm, w, h, 0, &texture);
//   mtl::Texture* metal = mtl::CacheTextureGetTexture(texture);  // not retained
//
// Any thread; one cache is used by one thread at a time.

#include <stdint.h>

namespace host
{
    struct PixelBuffer;
}

namespace mtl
{
    class Device;
    class Texture;
    struct TextureCache;
    struct CacheTexture;

    enum : int32_t
    {
        kTextureCacheInvalidArgument = -6661,
    };

    // The cache retains the device.
    int32_t TextureCacheCreate(Device* device, TextureCache** outCache);
    void TextureCacheFlush(TextureCache* cache);
    int TextureCacheFlushCount(const TextureCache* cache);
    void TextureCacheRelease(TextureCache* cache);
    // A two-dimensional texture of that format over plane 0 of the buffer; the format is
    // BGRA 8-bit (normalised or sRGB) and the size the buffer's, else the argument is invalid.
    int32_t TextureCacheCreateTextureFromImage(TextureCache* cache, host::PixelBuffer* image, uint64_t pixelFormat,
                                               int32_t width, int32_t height, int32_t plane, CacheTexture** outTexture);
    Texture* CacheTextureGetTexture(const CacheTexture* texture);
    void CacheTextureRelease(CacheTexture* texture);

    // [SECTION] Stand-in controls (tests): the status the next creations answer (0: succeed).
    void StandInMetalTextureCacheCreateStatus(int32_t status);
    void StandInMetalTextureCacheTextureStatus(int32_t status);
    // Caches and cache textures alive.
    int GetLiveMetalTextureCacheObjectCount();
}
