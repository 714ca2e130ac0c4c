/*
 * Builds a display's OpenGL ES surface in layers, then resolves and presents it each frame. The
 * creation steps depend on each other in order: the system surface takes its storage from the
 * layer and sets the colour format, the target surface adds an optional texture and multisample
 * buffer, the depth buffer attaches to whichever framebuffer the engine will draw into, and the
 * engine buffers wrap the resulting GL names. Zero names and null handles in the surface record
 * mean "not there", and later steps choose their path by them. PreparePresentGLES brings the
 * picture to the system framebuffer and PresentSurfaceGLES shows it. The support flags are shared
 * by all surfaces and have to be set before the first one is built.
 */
#include "Classes/Morva/GlesHelper.h"

#include <stdio.h>
#include <stdlib.h>

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include "Classes/Morva/DisplayManager.h"
#include "Classes/MorvaAppController.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/ShellEngine/ShellEngineHelpers.h"
#include "Platform/Graphics/EAGLLayer.h"
#include "Platform/Graphics/GLFunctions.h"
#include "Platform/Graphics/TextureCache.h"
#include "Platform/Host/HostAssertion.h"
#include "Platform/Host/HostGraphics.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"

namespace
{
    // Constant-initialized, so it can be read before any dynamic initializer has run.
    // InitRenderingGLESForAPI and SetGlesSurfaceSupport write it.
    constinit GlesSurfaceSupport s_Support = {};

    // The host's handler hears of the failure first; abort then ends the process even if that
    // handler returns, so callers need no path after the call.
    [[noreturn]] void StopOnFailedAssertion(const char* function, int line, const char* condition)
    {
        HostHandleAssertionFailure(function, "GlesHelper.cpp", line, "%s", condition);
        fprintf(stderr, "Assertion failed in %s: %s\n", function, condition);
        abort();
    }

    // First argument of BindEngineFramebuffer: which of the two binding points to change.
    enum { kBindDraw = 0, kBindRead = 1 };

    // Rendering size, which can differ from the screen's: 1280x720 here may go with 1920x1080 in
    // SystemDesc.
    RenderBufferDesc TargetDesc(const MorvaDisplaySurfaceBase* surface)
    {
        return {(int32_t)surface->targetWidth, (int32_t)surface->targetHeight, 1, surface->sampleCount, true};
    }

    RenderBufferDesc SystemDesc(const MorvaDisplaySurfaceBase* surface)
    {
        return {(int32_t)surface->systemWidth, (int32_t)surface->systemHeight, 1, 1, true};
    }

    // Both conditions count: 4 samples without support gives false, so no multisample framebuffer
    // is made and depth gets ordinary storage.
    bool Multisampled(const MorvaDisplaySurfaceGLES* surface)
    {
        return s_Support.supportsMSAA && surface->sampleCount > 1;
    }

    // Multisampled storage: the core call above OpenGL ES 2, the APPLE call on 2. Guarded by
    // the multisample support alone (the discard extension has nothing to do with storage).
    void MultisampleStorage(const MorvaDisplaySurfaceGLES* surface, uint32_t format)
    {
        // Either call sizes the renderbuffer bound at that moment, so the caller binds its own
        // first.
        if (host::GetGLContextAPI(surface->context) > 2)
            host::GL().RenderbufferStorageMultisample(GL_RENDERBUFFER, surface->sampleCount, format,
                                                      (int32_t)surface->targetWidth, (int32_t)surface->targetHeight);
        else
            host::GL().RenderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER, surface->sampleCount, format,
                                                           (int32_t)surface->targetWidth,
                                                           (int32_t)surface->targetHeight);
    }

    // Tells the driver that the attachments' contents are no longer needed, which spares writing
    // them back to memory; they are undefined afterwards. On API 2 this is an extension call, so
    // the caller checks supportsDiscard first.
    void Invalidate(const MorvaDisplaySurfaceGLES* surface, uint32_t target, int32_t count, const uint32_t* attachments)
    {
        if (host::GetGLContextAPI(surface->context) > 2)
            host::GL().InvalidateFramebuffer(target, count, attachments);
        else
            host::GL().DiscardFramebufferEXT(target, count, attachments);
    }

    // Each link from the manager to the main surface's context may still be missing during
    // start-up; the fallback surface's own context is used then, or null without a fallback.
    host::GLContext* MainDisplayContext(const MorvaDisplaySurfaceGLES* fallback)
    {
        DisplayManager* displays = DisplayManager::Instance();
        DisplayConnection* main = displays != nullptr ? displays->mainDisplay() : nullptr;
        MorvaDisplaySurfaceGLES* surface = main != nullptr ? main->surfaceGLES() : nullptr;
        if (surface != nullptr && surface->context != nullptr)
            return surface->context;
        return fallback != nullptr ? fallback->context : nullptr;
    }

    // Takes the field by reference and zeroes it, so a second call does nothing and later steps
    // see that the framebuffer is gone.
    void DeleteFramebuffer(uint32_t& name)
    {
        if (name != 0)
            host::GL().DeleteFramebuffers(1, &name);
        name = 0;
    }

    // Same contract as DeleteFramebuffer: zero is accepted and the field ends as zero.
    void DeleteRenderbuffer(uint32_t& name)
    {
        if (name != 0)
            host::GL().DeleteRenderbuffers(1, &name);
        name = 0;
    }
}

// Without an application controller the answer is apiNone, which InitRenderingGLESForAPI refuses.
int32_t SelectedRenderingAPI()
{
    MorvaAppController* controller = MorvaAppController::Current();
    return controller != nullptr ? controller->selectedRenderingAPI() : apiNone;
}

// [SECTION] Process flags
const GlesSurfaceSupport& GetGlesSurfaceSupport()
{
    return s_Support;
}

// Replaces all the flags at once. Surfaces already built are not rebuilt, while the present step
// reads the new flags from its next call.
void SetGlesSurfaceSupport(const GlesSurfaceSupport& support)
{
    s_Support = support;
}

void InitRenderingGLESForAPI(int32_t api)
{
    // Metal and apiNone stop here: the flags describe OpenGL ES only.
    if (api != apiOpenGLES2 && api != apiOpenGLES3)
        StopOnFailedAssertion("InitRenderingGLES", __LINE__, "api == apiOpenGLES2 || api == apiOpenGLES3");
    // On OpenGL ES 2 these abilities exist only as extensions, so each is looked up by name.
    if (api == apiOpenGLES2)
    {
        s_Support.supportsDiscard = HasRenderingExtension("GL_EXT_discard_framebuffer");
        s_Support.supportsMSAA = HasRenderingExtension("GL_APPLE_framebuffer_multisample");
        s_Support.supportsPackedDepthStencil = HasRenderingExtension("GL_OES_packed_depth_stencil");
    }
    else
    {
        // OpenGL ES 3 has framebuffer invalidation, multisampled renderbuffers and packed
        // depth-stencil in its core, so no lookup is needed.
        s_Support = {true, true, true};
    }
}

void InitRenderingGLES()
{
    InitRenderingGLESForAPI(SelectedRenderingAPI());
}

// [SECTION] Context helpers
host::GLContext* CreateSharedContextGLES(host::GLContext* context)
{
    // A null context asks for API 0 with no share group, which no system grants.
    return host::CreateGLContext(host::GetGLContextAPI(context), context);
}

// A lasting switch: nothing here restores the former context or calls NotifyCurrentContextGLES, as
// EAGLContextScope does.
void SetCurrentContextGLES(host::GLContext* context)
{
    host::MakeGLContextCurrent(context);
}

host::GLContext* GetCurrentContextGLES()
{
    return host::GetCurrentGLContext();
}

EAGLContextScope::EAGLContextScope(host::GLContext* context)
{
    Enter(context);
}

EAGLContextScope::EAGLContextScope(const MorvaDisplaySurfaceBase* surface)
{
    // The api test has to come before the cast, which is unchecked and holds only for a GLES
    // surface.
    if (surface == nullptr || surface->api == apiMetal)
        return;
    Enter(static_cast<const MorvaDisplaySurfaceGLES*>(surface)->context);
}

// m_Made starts equal to m_Previous and changes only on a real switch. When the wanted context is
// already current, neither this nor the destructor does anything, so the surface steps can nest
// scopes freely.
void EAGLContextScope::Enter(host::GLContext* context)
{
    m_Previous = host::GetCurrentGLContext();
    m_Made = m_Previous;
    if (context != m_Previous)
    {
        host::MakeGLContextCurrent(context);
        m_Made = context;
        NotifyCurrentContextGLES(context);
    }
}

// Goes back to the context found on entry. With A current, an outer scope on B switches, an inner
// scope on B does nothing at either end, and the outer one returns to A.
EAGLContextScope::~EAGLContextScope()
{
    if (m_Previous != m_Made)
    {
        host::MakeGLContextCurrent(m_Previous);
        NotifyCurrentContextGLES(m_Previous);
    }
}

// [SECTION] Texture cache helpers
host::TextureCache* CreateCVTextureCache()
{
    host::TextureCache* cache = nullptr;
    // The cache belongs to the main display's context, whichever surface it is made for.
    const int32_t status = host::TextureCacheCreate(MainDisplayContext(nullptr), &cache);
    if (status != 0)
    {
        // A failure is reported and becomes null; CreateTargetSurfaceGLES then falls back to an
        // ordinary texture.
        printf("Error at CVOpenGLESTextureCacheCreate: %d\n", status);
        return nullptr;
    }
    return cache;
}

void FlushCVTextureCache(host::TextureCache* cache)
{
    host::TextureCacheFlush(cache);
}

host::TextureCacheTexture* CreateTextureFromCVTextureCache(host::TextureCache* cache, host::PixelBuffer* image,
                                                           int32_t width, int32_t height)
{
    host::TextureCacheTexture* texture = nullptr;
    // The BGRA byte layout matches the pixel buffers made by CreatePixelBufferForCVTextureCache,
    // while GL sees the texture as RGBA.
    const int32_t status = host::TextureCacheCreateTextureFromImage(cache, image, GL_TEXTURE_2D, GL_RGBA, width, height,
                                                                    GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, &texture);
    if (status != 0)
    {
        printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", status);
        return nullptr;
    }
    return texture;
}

uint32_t GetGLTextureFromCVTextureCache(host::TextureCacheTexture* texture)
{
    // Under Metal a cache texture has no GL name to return.
    if (SelectedRenderingAPI() == apiMetal)
        StopOnFailedAssertion("GetGLTextureFromCVTextureCache", __LINE__, "MorvaSelectedRenderingAPI() != apiMetal");
    return host::TextureCacheTextureName(texture);
}

host::PixelBuffer* CreatePixelBufferForCVTextureCache(int32_t width, int32_t height)
{
    const bool metal = SelectedRenderingAPI() == apiMetal;
    // Exactly one of the two flags after the size is true, following the selected rendering
    // interface.
    const host::PixelBufferAttributes attributes = {host::kPixelFormatBGRA, width, height, !metal, metal, true};
    return host::CreatePixelBuffer(width, height, host::kPixelFormatBGRA, attributes);
}

host::TextureCacheTexture* CreateTargetFromCVTextureCache(host::TextureCache* cache, int32_t width, int32_t height,
                                                          host::PixelBuffer** outPixelBuffer)
{
    host::PixelBuffer* buffer = CreatePixelBufferForCVTextureCache(width, height);
    // The buffer is handed out before the texture is tried, so a null result can still leave the
    // caller with a buffer to release.
    if (outPixelBuffer != nullptr)
        *outPixelBuffer = buffer;
    return buffer != nullptr ? CreateTextureFromCVTextureCache(cache, buffer, width, height) : nullptr;
}

// [SECTION] Surface steps
void CreateSystemSurfaceGLES(MorvaDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(surface);
    // Starts from nothing, so the same call serves first creation and re-creation.
    DestroySystemSurfaceGLES(surface);
    if (surface->layer != nullptr)
    {
        // The layer's properties are set before the renderbuffer takes its storage from it below,
        // so that the storage is made with them.
        surface->layer->SetOpaque(true);
        surface->layer->SetDrawableProperties(false, "RGBA8");
    }
    // Matches the drawable's format above. CreateTargetSurfaceGLES uses it for the multisample
    // storage, and a multisample resolve needs equal formats on both sides.
    surface->colorFormat = GL_RGBA8;

    host::GL().GenRenderbuffers(1, &surface->systemColorRenderbuffer);
    host::GL().BindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer);
    // Storage comes from the layer instead of a size given here, and goes to the renderbuffer
    // bound just above.
    host::RenderbufferStorageFromDrawable(surface->context, GL_RENDERBUFFER, surface->layer);

    host::GL().GenFramebuffers(1, &surface->systemFramebuffer);
    BindEngineFramebuffer(kBindDraw, surface->systemFramebuffer);
    host::GL().FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                       surface->systemColorRenderbuffer);
}

// On a surface with neither target nor multisample framebuffer this also deletes the depth
// renderbuffer, so re-creating the system surface has to be followed by CreateDepthBufferGLES if
// depth is wanted.
void DestroySystemSurfaceGLES(MorvaDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(surface);
    host::GL().BindRenderbuffer(GL_RENDERBUFFER, 0);
    BindEngineFramebuffer(kBindDraw, 0);
    if (surface->systemColorRenderbuffer != 0)
    {
        // The storage call works on the bound renderbuffer, hence the bind; the null drawable
        // detaches it from the layer before the name is deleted.
        host::GL().BindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer);
        host::RenderbufferStorageFromDrawable(surface->context, GL_RENDERBUFFER, nullptr);
        host::GL().BindRenderbuffer(GL_RENDERBUFFER, 0);
        DeleteRenderbuffer(surface->systemColorRenderbuffer);
    }
    // Without a target or multisample framebuffer the depth buffer hangs on the system one.
    if (surface->targetFramebuffer == 0 && surface->msaaFramebuffer == 0)
        DeleteRenderbuffer(surface->depthRenderbuffer);
    DeleteFramebuffer(surface->systemFramebuffer);
}

// Makes up to two layers between the engine and the screen: a texture of the rendering size and a
// multisample framebuffer. When neither is needed nothing is created, and the engine draws
// straight into the system framebuffer.
void CreateTargetSurfaceGLES(MorvaDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(surface);
    DestroyTargetSurfaceGLES(surface);

    // Rendering at 1280x720 on a 1920x1080 screen gets a texture of its own; rendering at
    // 1920x1080 gets one only if the texture cache is asked for.
    if (surface->targetWidth != surface->systemWidth || surface->targetHeight != surface->systemHeight ||
        surface->useCVTextureCache)
    {
        if (surface->useCVTextureCache)
        {
            surface->cvTextureCache = CreateCVTextureCache();
            if (surface->cvTextureCache != nullptr)
            {
                surface->cvTextureCacheTexture = CreateTargetFromCVTextureCache(
                    surface->cvTextureCache, (int32_t)surface->targetWidth, (int32_t)surface->targetHeight,
                    &surface->cvImageBuffer);
                if (surface->cvTextureCacheTexture != nullptr)
                {
                    // A borrowed name: it lives as long as the cache texture and is not deleted
                    // through GL.
                    surface->targetColorRT = host::TextureCacheTextureName(surface->cvTextureCacheTexture);
                }
                else
                {
                    // No cache texture: an ordinary target, and no cache left to own its name.
                    host::ReleasePixelBuffer(surface->cvImageBuffer);
                    surface->cvImageBuffer = nullptr;
                    host::TextureCacheRelease(surface->cvTextureCache);
                    // DestroyTargetSurfaceGLES deletes targetColorRT only when this is null, so a
                    // cache left here would leak the ordinary texture made below.
                    surface->cvTextureCache = nullptr;
                }
            }
        }
        // Tests the result and not the request, so a failed cache, buffer or cache texture also
        // ends in an ordinary texture.
        const bool ordinary = surface->cvTextureCacheTexture == nullptr;
        if (ordinary)
            host::GL().GenTextures(1, &surface->targetColorRT);

        // The caller's 2D texture binding is saved here and put back once the target is attached.
        int32_t previousTexture = 0;
        host::GL().GetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
        host::GL().BindTexture(GL_TEXTURE_2D, surface->targetColorRT);
        // The default minifying filter expects mipmaps, and this texture has level 0 only, so it
        // would be incomplete without this. OpenGL ES 2 also requires edge clamping for sizes that
        // are not powers of two.
        host::GL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        host::GL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        host::GL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        host::GL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A cache texture already has the pixel buffer as its storage; specifying an image would
        // replace it.
        if (ordinary)
            host::GL().TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, (int32_t)surface->targetWidth,
                                  (int32_t)surface->targetHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);

        host::GL().GenFramebuffers(1, &surface->targetFramebuffer);
        BindEngineFramebuffer(kBindDraw, surface->targetFramebuffer);
        host::GL().FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                        surface->targetColorRT, 0);
        host::GL().BindTexture(GL_TEXTURE_2D, (uint32_t)previousTexture);
    }

    // Independent of the texture above: the samples are later resolved into the target framebuffer
    // if there is one, else into the system framebuffer.
    if (Multisampled(surface))
    {
        host::GL().GenRenderbuffers(1, &surface->msaaColorRenderbuffer);
        host::GL().BindRenderbuffer(GL_RENDERBUFFER, surface->msaaColorRenderbuffer);
        host::GL().GenFramebuffers(1, &surface->msaaFramebuffer);
        BindEngineFramebuffer(kBindDraw, surface->msaaFramebuffer);
        // Sizes the colour renderbuffer bound above; binding a framebuffer in between does not
        // change the renderbuffer binding.
        MultisampleStorage(surface, surface->colorFormat);
        host::GL().FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                           surface->msaaColorRenderbuffer);
    }
}

// Accepts a surface with nothing to destroy. The ownership test for targetColorRT reads
// cvTextureCache, so it has to run before the cache is released and cleared.
void DestroyTargetSurfaceGLES(MorvaDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(surface);
    // A cache texture's name belongs to the cache texture.
    if (surface->targetColorRT != 0 && surface->cvTextureCache == nullptr)
        host::GL().DeleteTextures(1, &surface->targetColorRT);
    // Cleared for borrowed names too, because PreparePresentGLES takes a non-zero value to mean
    // that there is a target to copy to the screen.
    surface->targetColorRT = 0;
    BindEngineFramebuffer(kBindDraw, 0);
    BindEngineFramebuffer(kBindRead, 0);
    // The cache texture goes before the pixel buffer it was made from, and the cache that made it
    // goes last.
    if (surface->cvTextureCacheTexture != nullptr)
        host::TextureCacheTextureRelease(surface->cvTextureCacheTexture);
    surface->cvTextureCacheTexture = nullptr;
    if (surface->cvImageBuffer != nullptr)
        host::ReleasePixelBuffer(surface->cvImageBuffer);
    surface->cvImageBuffer = nullptr;
    if (surface->cvTextureCache != nullptr)
        host::TextureCacheRelease(surface->cvTextureCache);
    surface->cvTextureCache = nullptr;
    DeleteFramebuffer(surface->targetFramebuffer);
    DeleteRenderbuffer(surface->msaaColorRenderbuffer);
    DeleteFramebuffer(surface->msaaFramebuffer);
}

// Has to run after CreateTargetSurfaceGLES, whose framebuffers decide where the depth buffer is
// attached.
void CreateDepthBufferGLES(MorvaDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(surface);
    DestroyDepthBufferGLES(surface);
    // The old buffer is already gone here, so depthRenderbuffer stays zero and
    // CreateEngineBuffersGLES makes a storageless depth surface instead.
    if (surface->disableDepthAndStencil)
        return;
    // Without packed support the surface has depth but no stencil.
    surface->depthFormat = s_Support.supportsPackedDepthStencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;

    host::GL().GenRenderbuffers(1, &surface->depthRenderbuffer);
    host::GL().BindRenderbuffer(GL_RENDERBUFFER, surface->depthRenderbuffer);
    // Size and sample count must agree with the colour attachment, or the framebuffer is
    // incomplete; the same Multisampled test decided the colour storage.
    if (Multisampled(surface))
        MultisampleStorage(surface, surface->depthFormat);
    else
        host::GL().RenderbufferStorage(GL_RENDERBUFFER, surface->depthFormat, (int32_t)surface->targetWidth,
                                       (int32_t)surface->targetHeight);

    // The framebuffer the engine draws into: multisample first, then target, then system.
    // CreateEngineBuffersGLES picks in the same order, and the two must stay in step.
    const uint32_t framebuffer = surface->msaaFramebuffer != 0     ? surface->msaaFramebuffer
                                 : surface->targetFramebuffer != 0 ? surface->targetFramebuffer
                                                                   : surface->systemFramebuffer;
    BindEngineFramebuffer(kBindDraw, framebuffer);
    host::GL().FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                       surface->depthRenderbuffer);
    // One packed renderbuffer serves both attachment points.
    if (s_Support.supportsPackedDepthStencil)
        host::GL().FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                           surface->depthRenderbuffer);
}

void DestroyDepthBufferGLES(MorvaDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(surface);
    DeleteRenderbuffer(surface->depthRenderbuffer);
}

// Wraps the GL names in the engine's surface handles. It runs last, since names re-created after
// it would leave the handles pointing at the old ones.
void CreateEngineBuffersGLES(MorvaDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(surface);
    uint32_t framebuffer = surface->systemFramebuffer;
    // At most one of texture and renderbuffer is non-zero: the engine's colour is the target
    // texture only when there is no multisample buffer over it.
    uint32_t texture = 0;
    uint32_t renderbuffer = surface->systemColorRenderbuffer;
    if (surface->msaaFramebuffer != 0)
    {
        framebuffer = surface->msaaFramebuffer;
        renderbuffer = surface->msaaColorRenderbuffer;
    }
    else if (surface->targetFramebuffer != 0)
    {
        framebuffer = surface->targetFramebuffer;
        texture = surface->targetColorRT;
        renderbuffer = 0;
    }
    const RenderBufferDesc target = TargetDesc(surface);
    // The old handle goes in and the result is stored back, while the screen's wrappers further
    // down are destroyed and made anew from null.
    surface->engineColorBuffer =
        CreateRenderSurfaceGLES(surface->engineColorBuffer, true, texture, renderbuffer, surface->colorFormat, target);
    if (surface->depthRenderbuffer != 0)
        surface->engineDepthBuffer = CreateRenderSurfaceGLES(surface->engineDepthBuffer, false, 0,
                                                             surface->depthRenderbuffer, surface->depthFormat, target);
    else
        surface->engineDepthBuffer = CreateStoragelessSurface(surface->engineDepthBuffer, false, target);
    AttachFramebufferToBuffers(surface->engineColorBuffer, surface->engineDepthBuffer, framebuffer);

    // Re-creation replaces the screen's wrappers; the old ones go first.
    if (surface->systemColorBuffer != nullptr)
        DestroyRenderSurface(surface->systemColorBuffer);
    if (surface->systemDepthBuffer != nullptr)
        DestroyRenderSurface(surface->systemDepthBuffer);
    if (surface->resolveColorBuffer != nullptr)
        DestroyRenderSurface(surface->resolveColorBuffer);
    surface->systemColorBuffer = nullptr;
    surface->systemDepthBuffer = nullptr;
    surface->resolveColorBuffer = nullptr;
    // With neither framebuffer the engine's own buffers are the screen's, and the three fields
    // stay null.
    if (surface->msaaFramebuffer != 0 || surface->targetFramebuffer != 0)
    {
        const RenderBufferDesc system = SystemDesc(surface);
        surface->systemColorBuffer = CreateRenderSurfaceGLES(nullptr, true, 0, surface->systemColorRenderbuffer,
                                                             surface->colorFormat, system);
        surface->systemDepthBuffer = CreateStoragelessSurface(nullptr, false, system);
        AttachFramebufferToBuffers(surface->systemColorBuffer, surface->systemDepthBuffer, surface->systemFramebuffer);
        // With both layers the engine's colour handle wraps the multisample renderbuffer, so the
        // texture holding the resolved picture needs a handle of its own. Example: 4 samples at
        // 1280x720 on a 1920x1080 screen.
        if (surface->msaaFramebuffer != 0 && surface->targetFramebuffer != 0)
            surface->resolveColorBuffer = CreateRenderSurfaceGLES(nullptr, true, surface->targetColorRT, 0,
                                                                  surface->colorFormat, target);
    }
}

void DestroyEngineBuffersGLES(MorvaDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(surface);
    // Addresses of the fields, so that the loop can clear each one as well as destroy what it
    // held.
    void** handles[] = {&surface->engineColorBuffer, &surface->systemColorBuffer, &surface->engineDepthBuffer,
                        &surface->systemDepthBuffer, &surface->resolveColorBuffer};
    for (void** handle : handles)
    {
        if (*handle != nullptr)
            DestroyRenderSurface(*handle);
        *handle = nullptr;
    }
}

// Order matters: resolve the samples, take the screenshot, tell the plugins, copy the target to
// the screen's buffer, and only then discard, since discarded contents can no longer be read.
void PreparePresentGLES(MorvaDisplaySurfaceGLES* surface)
{
    const bool newerThan2 = host::GetGLContextAPI(surface->context) > 2;
    {
        EAGLContextScope scope(surface);
        if (Multisampled(surface) && surface->msaaFramebuffer != 0)
        {
            BindEngineFramebuffer(kBindRead, surface->msaaFramebuffer);
            BindEngineFramebuffer(kBindDraw,
                                  surface->targetFramebuffer != 0 ? surface->targetFramebuffer : surface->systemFramebuffer);
            // Only colour is resolved, so the depth and stencil samples can be dropped before the
            // resolve; the colour samples are still needed.
            const uint32_t depthAndStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            if (newerThan2 || s_Support.supportsDiscard)
                Invalidate(surface, GL_READ_FRAMEBUFFER, 2, depthAndStencil);
            // Source and destination rectangles are equal because OpenGL ES 3 does not allow
            // scaling in a multisample resolve; fitting the screen is left to the later blit. The
            // APPLE call takes no rectangles and works from the two bindings set above.
            if (newerThan2)
                host::GL().BlitFramebuffer(0, 0, (int32_t)surface->targetWidth, (int32_t)surface->targetHeight, 0, 0,
                                           (int32_t)surface->targetWidth, (int32_t)surface->targetHeight,
                                           GL_COLOR_BUFFER_BIT, GL_NEAREST);
            else
                host::GL().ResolveMultisampleFramebufferAPPLE();
        }
        // Comes after the resolve because pixels cannot be read from a multisampled framebuffer.
        // With a target the capture has the rendering size, not the screen's.
        if (surface->screenshotEnabled && IsScreenshotRequested())
        {
            BindEngineFramebuffer(kBindRead,
                                  surface->targetFramebuffer != 0 ? surface->targetFramebuffer : surface->systemFramebuffer);
            CaptureRequestedScreenshot();
        }
    }

    // The scope above has ended, so the delegate runs with the caller's context current again. The
    // frame is resolved by now, but a separate target is not yet copied to the screen's buffer.
    MorvaAppController* controller = MorvaAppController::Current();
    RenderPluginDelegate* delegate = controller != nullptr ? controller->renderDelegate() : nullptr;
    if (delegate != nullptr && delegate->respondsTo(LifeCycleListener::kOnFrameResolved))
        delegate->onFrameResolved();

    if (surface->targetColorRT != 0)
    {
        // The copy runs in the main display's context, which may differ from this surface's own.
        EAGLContextScope scope(MainDisplayContext(surface));
        // CreateEngineBuffersGLES makes these two, so creating a target without running it
        // afterwards stops here.
        if (surface->systemColorBuffer == nullptr || surface->systemDepthBuffer == nullptr)
            StopOnFailedAssertion("PreparePresentGLES", __LINE__,
                                  "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        // The resolved texture when samples were resolved into a target; otherwise the engine's
        // colour buffer is itself the target texture.
        BlitTargetToSystemSurface(surface->resolveColorBuffer != nullptr ? surface->resolveColorBuffer
                                                                         : surface->engineColorBuffer,
                                  surface->systemColorBuffer, surface->systemDepthBuffer);
    }

    if (s_Support.supportsDiscard)
    {
        EAGLContextScope scope(surface);
        const uint32_t all[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        if (surface->msaaFramebuffer != 0)
            Invalidate(surface, GL_READ_FRAMEBUFFER, 3, all);
        // Even the colour can go here, since the copy above has already taken the picture.
        if (surface->targetFramebuffer != 0)
        {
            BindEngineFramebuffer(kBindDraw, surface->targetFramebuffer);
            Invalidate(surface, GL_DRAW_FRAMEBUFFER, 3, all);
        }
        BindEngineFramebuffer(kBindDraw, surface->systemFramebuffer);
        // Starting at the second entry with a count of 2 leaves out the colour attachment, which
        // PresentSurfaceGLES is about to show.
        Invalidate(surface, GL_DRAW_FRAMEBUFFER, 2, all + 1);
    }
}

void PresentSurfaceGLES(MorvaDisplaySurfaceGLES* surface)
{
    // A surface with no context or no system renderbuffer has nothing to show and is skipped
    // quietly.
    if (surface->context == nullptr || surface->systemColorRenderbuffer == 0)
        return;
    EAGLContextScope scope(surface);
    // The present call names only the binding point, so the system colour renderbuffer has to be
    // the one bound there.
    host::GL().BindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer);
    host::PresentRenderbuffer(surface->context, GL_RENDERBUFFER);
}
