/*
 * Turns a decoded pixel buffer into a texture the engine can sample, then draws it into a render
 * texture. Blit goes through Update, where TextureCache wraps the buffer as a native texture and
 * the result is registered under the ID of one long-lived Texture2D, so users keep the same engine
 * object while the pixels behind it change. TextureCache fixes its renderer branch at
 * construction, in m_Metal, and both branches keep their handles in pointer unions, so one null
 * test serves either. Teardown depends on order: unregister, destroy the engine texture, wait on
 * the fence, then release the cache.
 */
#include "Runtime/Video/Platform/PixelBufferBlitter.h"

#include "Platform/Graphics/TextureCache.h"
#include "Platform/Host/HostShell.h"
#include "Platform/Metal/MetalTextureCache.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Video/Decode/VideoDecodePasses.h"

namespace pixel_buffer_blitter
{
    enum : uint32_t
    {
        kGLTexture2D = 0x0DE1,
        kGLRGBA = 0x1908,
        kGLBGRA = 0x80E1,
        kGLUnsignedByte = 0x1401,
        kMetalBGRA8Unorm = 80,
    };
    enum
    {
        kWrappingHideFlags = 61,
        kWrappingAwakeMode = 0,
        kWrappingFormat = 5,
        kWrappingFilter = 0,
        kWrappingWrap = 1,
        kOneImage = 1,
        kComputedMipCount = -1,
        kPlaneZero = 0,
    };

    enum RendererChoice { kChoiceUnread, kChoiceMetal, kChoiceGLES };
    RendererChoice s_Choice = kChoiceUnread;

    Texture2D* CreateWrappingTexture(int width, int height)
    {
        Texture2D* texture = static_cast<Texture2D*>(
            Object::CreateInstanceOfType(::TypeOf<Texture2D>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        if (texture == nullptr)
            return nullptr;
        texture->Reset();
        texture->AwakeAfterLoad(kWrappingAwakeMode);
        texture->SetHideFlags(kWrappingHideFlags);
        texture->InitTexture(width, height, kWrappingFormat, 0, kOneImage, kComputedMipCount, 0);
        // Stored only: the settings reach the device once a native texture is bound.
        GLTextureSettings& settings = texture->GetSettingsForLoading();
        settings.m_FilterMode = kWrappingFilter;
        settings.m_WrapMode = kWrappingWrap;
        return texture;
    }
}  // namespace pixel_buffer_blitter

// Answers false while no graphics device exists but leaves the choice unread, so a later call can
// still settle on Metal. Once a device has been seen, the answer holds until
// ResetVideoRendererChoice.
bool IsVideoRendererMetal()
{
    using namespace pixel_buffer_blitter;
    if (s_Choice == kChoiceUnread && IsGraphicsDeviceCreated())
        s_Choice = GetGraphicsDevice().GetRendererCode() == kGfxRendererMetal ? kChoiceMetal : kChoiceGLES;
    return s_Choice == kChoiceMetal;
}

void ResetVideoRendererChoice()
{
    pixel_buffer_blitter::s_Choice = pixel_buffer_blitter::kChoiceUnread;
}

// [SECTION] TextureCache
TextureCache::TextureCache() : m_Metal(IsVideoRendererMetal())
{
    m_CacheRef.gles = nullptr;
    m_TextureRef.gles = nullptr;
    if (m_Metal)
    {
        mtl::Device* device = IsGraphicsDeviceCreated() ? static_cast<mtl::Device*>(GetGraphicsDevice().GetNativeDevice()) : nullptr;
        if (mtl::TextureCacheCreate(device, &m_CacheRef.metal) != 0)
            m_CacheRef.metal = nullptr;
    }
    else if (host::TextureCacheCreate(static_cast<host::GLContext*>(HostMainContextGLES()), &m_CacheRef.gles) != 0)
        m_CacheRef.gles = nullptr;
}

TextureCache::~TextureCache()
{
    if (m_CacheRef.gles == nullptr)
        return;
    if (m_Metal)
    {
        mtl::CacheTextureRelease(m_TextureRef.metal);
        mtl::TextureCacheRelease(m_CacheRef.metal);
    }
    else
    {
        host::TextureCacheTextureRelease(m_TextureRef.gles);
        host::TextureCacheRelease(m_CacheRef.gles);
    }
}

intptr_t TextureCache::CreateTexture(host::PixelBuffer* buffer, int32_t width, int32_t height)
{
    using namespace pixel_buffer_blitter;
    if (m_CacheRef.gles == nullptr)
        return 0;
    if (m_Metal)
    {
        // Released before the flush: a texture that is still referenced could not be reclaimed by
        // it.
        mtl::CacheTextureRelease(m_TextureRef.metal);
        // Cleared at once, because a failing creation below returns early and the next call or the
        // destructor would otherwise release the old texture a second time.
        m_TextureRef.metal = nullptr;
        mtl::TextureCacheFlush(m_CacheRef.metal);
        if (mtl::TextureCacheCreateTextureFromImage(m_CacheRef.metal, buffer, kMetalBGRA8Unorm, width, height, kPlaneZero,
                                                    &m_TextureRef.metal) != 0)
            return 0;
        return reinterpret_cast<intptr_t>(mtl::CacheTextureGetTexture(m_TextureRef.metal));
    }
    host::TextureCacheTextureRelease(m_TextureRef.gles);
    m_TextureRef.gles = nullptr;
    host::TextureCacheFlush(m_CacheRef.gles);
    if (host::TextureCacheCreateTextureFromImage(m_CacheRef.gles, buffer, kGLTexture2D, (int32_t)kGLRGBA, width, height, kGLBGRA,
                                                 kGLUnsignedByte, kPlaneZero, &m_TextureRef.gles) != 0)
        return 0;
    // The name belongs to the cache texture held in m_TextureRef, so it is good only until the
    // next CreateTexture or the destructor.
    return (intptr_t)host::TextureCacheTextureName(m_TextureRef.gles);
}

// [SECTION] PixelBufferBlitter
PixelBufferBlitter::~PixelBufferBlitter()
{
    // Without an engine texture, no Update ever got as far as registering a native one, so there
    // is nothing to unbind or wait for.
    if (m_Texture == nullptr)
        return;
    if (IsGraphicsDeviceCreated())
    {
        GfxDevice& device = GetGraphicsDevice();
        device.UnregisterNativeTexture(m_Texture->GetTextureID());
        DestroyObjectImmediate(m_Texture);
        // A fence after the unbinding: once the render thread passed it, it has drawn
        // everything that used the platform texture.
        const uint32_t last = m_Fence != 0 ? device.InsertCPUFence() : 0;
        // m_TextureCache is a member and is destroyed after this body, so the wait ends before the
        // platform texture is released.
        if (last != 0)
            device.WaitOnCPUFence(last);
    }
    else
        DestroyObjectImmediate(m_Texture);
    m_Texture = nullptr;
}

// The buffer is bound before the target is examined: a null target, or one that is not a render
// texture, gives false although the engine texture already shows the new frame.
bool PixelBufferBlitter::Blit(host::PixelBuffer* buffer, Texture* target, bool splitAlpha)
{
    if (!Update(buffer))
        return false;
    RenderTexture* renderTarget =
        target != nullptr && target->IsDerivedFrom(*::TypeOf<RenderTexture>()) ? static_cast<RenderTexture*>(target) : nullptr;
    if (renderTarget == nullptr)
        return false;
    BlitVideoDecodePassSingle(splitAlpha ? kVideoDecodeFlipRGBASplitToRGBA : kVideoDecodeFlipRGBAToRGBA, m_Texture, renderTarget,
                              Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    return true;
}

bool PixelBufferBlitter::Update(host::PixelBuffer* buffer)
{
    const host::PixelBufferAttributes* attributes = host::GetPixelBufferAttributes(buffer);
    if (attributes == nullptr || !IsGraphicsDeviceCreated())
        return false;
    const int32_t width = attributes->width, height = attributes->height;
    if (m_Texture == nullptr)
        m_Texture = pixel_buffer_blitter::CreateWrappingTexture(width, height);
    if (m_Texture == nullptr)
        return false;
    const intptr_t native = m_TextureCache.CreateTexture(buffer, width, height);
    if (native == 0)
        return false;
    GfxDevice& device = GetGraphicsDevice();
    // The ID stays the same for the life of the engine texture, so its previous native texture is
    // dropped before the new one takes its place.
    device.UnregisterNativeTexture(m_Texture->GetTextureID());
    device.RegisterNativeTexture(m_Texture->GetTextureID(), native, kTexDim2D);
    m_Fence = device.InsertCPUFence();
    // Repeated for every frame, since filter and wrap have to reach the native texture that was
    // just registered, not the one before it.
    m_Texture->ApplySettings();
    return true;
}
