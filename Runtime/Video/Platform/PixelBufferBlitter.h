#pragma once
// PixelBufferBlitter and TextureCache: the platform back end's frames into the playback's
// output texture without copying pixels on the processor. Each decoded pixel buffer
// (BGRA) becomes a native texture through the platform texture cache of the renderer in use
// (Metal: BGRA 8-bit, pixel format 80; OpenGL ES: a 2D RGBA texture of BGRA bytes), the one
// engine Texture2D of the playback (made with the first frame, at that frame's size) is
// rebound to it, and a video decode pass converts it into the target: 3
// "Flip_RGBA_To_RGBA", or 4 "Flip_RGBASplit_To_RGBA" for split alpha.
//
// Renderer choice: Metal when the graphics device's renderer is 16, OpenGL ES otherwise;
// read from the device the first time it is needed and kept for the process.
//
// Main thread. With threaded rendering the device answers a CPU fence after each
// registration; destruction waits on a last fence after the unbinding, before the cache
// lets go of the platform texture, so that the render thread is done with it.

#include <stdint.h>

namespace host
{
    struct PixelBuffer;
    struct TextureCache;
    struct TextureCacheTexture;
}
namespace mtl
{
    struct TextureCache;
    struct CacheTexture;
}
class Texture;
class Texture2D;

bool IsVideoRendererMetal();
// Tests: the next question reads the device again.
void ResetVideoRendererChoice();

// The platform's handles of one renderer or the other.
union CVTextureCacheRef
{
    mtl::TextureCache* metal;
    host::TextureCache* gles;
};
union CVTextureRef
{
    mtl::CacheTexture* metal;
    host::TextureCacheTexture* gles;
};

class TextureCache
{
public:
    // Metal: over the device's Metal device; OpenGL ES: over the main display's context. A
    // failed creation leaves no cache: every texture creation then answers 0, silently.
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The native texture (Metal texture or OpenGL name) of the buffer; 0 on failure. The
    // texture made last is released first.
    intptr_t CreateTexture(host::PixelBuffer* buffer, int32_t width, int32_t height);
    bool HasCache() const { return m_CacheRef.gles != nullptr; }

private:
    CVTextureCacheRef m_CacheRef;
    CVTextureRef m_TextureRef;
    bool m_Metal;
};

class PixelBufferBlitter
{
public:
    PixelBufferBlitter() = default;
    ~PixelBufferBlitter();
    PixelBufferBlitter(const PixelBufferBlitter&) = delete;
    PixelBufferBlitter& operator=(const PixelBufferBlitter&) = delete;

    // Update, then the decode pass into target (a render texture); true once updated.
    bool Blit(host::PixelBuffer* buffer, Texture* target, bool splitAlpha);
    // The engine texture bound to the buffer's new native texture.
    bool Update(host::PixelBuffer* buffer);

    Texture2D* GetTexture() const { return m_Texture; }
    uint32_t GetFence() const { return m_Fence; }
    const TextureCache& GetTextureCache() const { return m_TextureCache; }

private:
    uint32_t m_Fence = 0;
    TextureCache m_TextureCache;
    Texture2D* m_Texture = nullptr;
};
