/*
 * Keeps BGRA pixel buffers in main memory and turns them into GL textures by uploading a copy
 * through the GL() table. A buffer and a cache go into texture creation, and the resulting texture
 * owns its GL name until it is released. Creation calls return 0 or a negative status of their
 * own, unless a status forced by the StandIn functions is returned instead. Buffers, caches and
 * textures share one live count, raised when creation succeeds and lowered on release.
 */
#include "Platform/Graphics/TextureCache.h"

#include <GLES3/gl3.h>

#include "Platform/Graphics/GLFunctions.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace host
{
    struct PixelBuffer
    {
        PixelBufferAttributes attributes;
        uint8_t* pixels;
    };

    struct TextureCache
    {
        GLContext* context;
        int flushes;
    };

    struct TextureCacheTexture
    {
        uint32_t name;
    };

    namespace
    {
        // While nonzero, these are returned by cache and texture creation in place of doing the
        // work.
        constinit int32_t s_CacheStatus = 0;
        constinit int32_t s_TextureStatus = 0;
        constinit int s_Live = 0;
        constexpr int32_t kTextureCacheInvalidArgument = -6661;
    }

    PixelBuffer* CreatePixelBuffer(int32_t width, int32_t height, uint32_t pixelFormat,
                                   const PixelBufferAttributes& attributes)
    {
        // The cap keeps the byte count in range: 16384 * 16384 * 4 is 2^30, which fits even a
        // 32-bit size_t.
        if (width <= 0 || height <= 0 || pixelFormat != kPixelFormatBGRA || width > 16384 || height > 16384)
            return nullptr;
        PixelBuffer* buffer = MORVA_NEW(PixelBuffer, kMemGfxDevice)();
        buffer->attributes = attributes;
        // The caller's format and size are overwritten, so the stored attributes describe the
        // memory really allocated; texture creation compares against them.
        buffer->attributes.pixelFormat = pixelFormat;
        buffer->attributes.width = width;
        buffer->attributes.height = height;
        buffer->pixels = static_cast<uint8_t*>(MORVA_MALLOC(kMemGfxDevice, (size_t)width * (size_t)height * 4));
        if (buffer->pixels == nullptr)
        {
            MORVA_DELETE(buffer, kMemGfxDevice);
            return nullptr;
        }
        ++s_Live;
        return buffer;
    }

    uint8_t* GetPixelBufferBaseAddress(PixelBuffer* buffer)
    {
        return buffer != nullptr ? buffer->pixels : nullptr;
    }

    void ReleasePixelBuffer(PixelBuffer* buffer)
    {
        if (buffer == nullptr)
            return;
        // The pixels go first, because their pointer is lost with the buffer.
        MORVA_FREE(kMemGfxDevice, buffer->pixels);
        MORVA_DELETE(buffer, kMemGfxDevice);
        --s_Live;
    }

    // The result points into the buffer and is valid only until its release.
    const PixelBufferAttributes* GetPixelBufferAttributes(const PixelBuffer* buffer)
    {
        return buffer != nullptr ? &buffer->attributes : nullptr;
    }

    int32_t TextureCacheCreate(GLContext* context, TextureCache** outCache)
    {
        if (outCache == nullptr)
            return kTextureCacheInvalidArgument;
        *outCache = nullptr;
        // Checked after the output is cleared, so a forced failure also leaves the caller with
        // null.
        if (s_CacheStatus != 0)
            return s_CacheStatus;
        TextureCache* cache = MORVA_NEW(TextureCache, kMemGfxDevice)();
        cache->context = context;
        cache->flushes = 0;
        *outCache = cache;
        ++s_Live;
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

    // Textures made from the cache are untouched; each is released on its own.
    void TextureCacheRelease(TextureCache* cache)
    {
        if (cache == nullptr)
            return;
        MORVA_DELETE(cache, kMemGfxDevice);
        --s_Live;
    }

    int32_t TextureCacheCreateTextureFromImage(TextureCache* cache, PixelBuffer* image, uint32_t target,
                                               int32_t internalFormat, int32_t width, int32_t height,
                                               uint32_t format, uint32_t type, int32_t plane,
                                               TextureCacheTexture** outTexture)
    {
        if (outTexture == nullptr)
            return kTextureCacheInvalidArgument;
        *outTexture = nullptr;
        // The upload reads width * height pixels from the image, so a size other than the image's
        // is refused. Bad arguments win over a forced status.
        if (cache == nullptr || image == nullptr || plane != 0 || width != image->attributes.width ||
            height != image->attributes.height)
            return kTextureCacheInvalidArgument;
        if (s_TextureStatus != 0)
            return s_TextureStatus;
        // The system's texture shares the image's memory; here the image is copied in once
        // (Mesa takes BGRA rows into an RGBA texture, as the system does).
        TextureCacheTexture* texture = MORVA_NEW(TextureCacheTexture, kMemGfxDevice)();
        GL().GenTextures(1, &texture->name);
        // Uploading needs the new name bound, so the caller's 2D binding is remembered here and
        // put back afterwards.
        int32_t previous = 0;
        GL().GetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        GL().BindTexture(target, texture->name);
        // GL copies the pixels during this call, so later writes to the image do not reach the
        // texture, and the image may be released first.
        GL().TexImage2D(target, 0, internalFormat, width, height, 0, format, type, image->pixels);
        GL().BindTexture(target, (uint32_t)previous);
        *outTexture = texture;
        ++s_Live;
        return 0;
    }

    uint32_t TextureCacheTextureName(const TextureCacheTexture* texture)
    {
        return texture != nullptr ? texture->name : 0;
    }

    void TextureCacheTextureRelease(TextureCacheTexture* texture)
    {
        if (texture == nullptr)
            return;
        // Deleting the name needs a current context that shares it.
        GL().DeleteTextures(1, &texture->name);
        MORVA_DELETE(texture, kMemGfxDevice);
        --s_Live;
    }

    void StandInTextureCacheCreateStatus(int32_t status)
    {
        s_CacheStatus = status;
    }

    void StandInTextureCacheTextureStatus(int32_t status)
    {
        s_TextureStatus = status;
    }

    int GetLiveTextureCacheObjectCount()
    {
        return s_Live;
    }
}
