/*
 * Makes Metal textures out of pixel buffers by uploading the buffer's rows into a new texture of
 * the cache's device. Both creation functions clear the out pointer, check the arguments, answer
 * an injected status if one is set, and allocate only after that, so a refused call leaves null
 * behind and the live count unchanged. Caches and cache textures share one atomic count, raised at
 * the end of creation and lowered by their release functions. A cache texture keeps no pointer to
 * its cache.
 */
#include "Platform/Metal/MetalTextureCache.h"

#include <atomic>

#include "Platform/Graphics/TextureCache.h"
#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace mtl
{
    struct TextureCache
    {
        Device* device;
        int flushes;
    };

    struct CacheTexture
    {
        Texture* texture;
    };

    namespace
    {
        // Bytes in one BGRA 8-bit pixel. The upload takes width times this as the row pitch, so a
        // row of 3 pixels is 12 bytes and the image's rows are read as having no padding.
        constexpr uint32_t kMetalCacheBytesPerPixel = 4;
        std::atomic<int32_t> s_MetalCacheStatus{0};
        std::atomic<int32_t> s_MetalCacheTextureStatus{0};
        std::atomic<int> s_MetalCacheLive{0};
    }

    int32_t TextureCacheCreate(Device* device, TextureCache** outCache)
    {
        if (outCache == nullptr)
            return kTextureCacheInvalidArgument;
        *outCache = nullptr;
        if (device == nullptr)
            return kTextureCacheInvalidArgument;
        // A status set by a test stays in force until 0 is stored. It is looked at after the
        // arguments, so an invalid argument wins over it.
        if (const int32_t status = s_MetalCacheStatus.load())
            return status;
        TextureCache* cache = MORVA_NEW(TextureCache, kMemGfxDevice)();
        cache->device = device;
        cache->flushes = 0;
        device->Retain();
        *outCache = cache;
        ++s_MetalCacheLive;
        return 0;
    }

    void TextureCacheFlush(TextureCache* cache)
    {
        if (cache != nullptr)
            ++cache->flushes;
    }

    int TextureCacheFlushCount(const TextureCache* cache)
    {
        return cache != nullptr ? cache->flushes : 0;
    }

    void TextureCacheRelease(TextureCache* cache)
    {
        if (cache == nullptr)
            return;
        // The device is reached through the cache, so its reference must go before the cache's
        // memory does.
        cache->device->Release();
        MORVA_DELETE(cache, kMemGfxDevice);
        --s_MetalCacheLive;
    }

    int32_t TextureCacheCreateTextureFromImage(TextureCache* cache, host::PixelBuffer* image, uint64_t pixelFormat,
                                               int32_t width, int32_t height, int32_t plane, CacheTexture** outTexture)
    {
        if (outTexture == nullptr)
            return kTextureCacheInvalidArgument;
        *outTexture = nullptr;
        const host::PixelBufferAttributes* attributes = host::GetPixelBufferAttributes(image);
        // The size must match exactly, because the upload reads width times height pixels from the
        // image's memory.
        if (cache == nullptr || attributes == nullptr || plane != 0 || attributes->width != width ||
            attributes->height != height || (pixelFormat != kPixelFormatBGRA8Unorm && pixelFormat != kPixelFormatBGRA8Unorm_sRGB))
            return kTextureCacheInvalidArgument;
        if (const int32_t status = s_MetalCacheTextureStatus.load())
            return status;
        TextureDescriptor desc;
        desc.pixelFormat = pixelFormat;
        desc.width = (uint32_t)width;
        desc.height = (uint32_t)height;
        Texture* texture = cache->device->NewTexture(desc);
        if (texture == nullptr)
            return kTextureCacheInvalidArgument;
        texture->ReplaceRegion(MakeRegion(0, 0, (uint32_t)width, (uint32_t)height), 0, 0, host::GetPixelBufferBaseAddress(image),
                               (size_t)width * kMetalCacheBytesPerPixel);
        CacheTexture* made = MORVA_NEW(CacheTexture, kMemGfxDevice)();
        made->texture = texture;
        *outTexture = made;
        ++s_MetalCacheLive;
        return 0;
    }

    Texture* CacheTextureGetTexture(const CacheTexture* texture)
    {
        return texture != nullptr ? texture->texture : nullptr;
    }

    void CacheTextureRelease(CacheTexture* texture)
    {
        if (texture == nullptr)
            return;
        // Gives back the reference that NewTexture handed over; a caller that needs the texture
        // for longer must retain it first.
        texture->texture->Release();
        MORVA_DELETE(texture, kMemGfxDevice);
        --s_MetalCacheLive;
    }

    void StandInMetalTextureCacheCreateStatus(int32_t status)
    {
        s_MetalCacheStatus.store(status);
    }

    void StandInMetalTextureCacheTextureStatus(int32_t status)
    {
        s_MetalCacheTextureStatus.store(status);
    }

    int GetLiveMetalTextureCacheObjectCount()
    {
        return s_MetalCacheLive.load();
    }
}
