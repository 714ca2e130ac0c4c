/*
 * Builds and tears down the Metal textures and engine render-surface handles of one screen, with
 * the per-screen state kept in the surface record. Textures must exist before the engine buffers,
 * because which textures are present decides what the engine handles point at. A frame then runs
 * start, prepare, present, end: the drawable is taken and handles are aimed at its texture, a
 * separate target is blitted into it, the command buffer is asked to present it, and the
 * references are released. Re-creating a texture calls for re-creating the engine buffers, which
 * were set up over the old one.
 */
#include "Classes/Morva/MetalSurfaces.h"

#include "Classes/MorvaAppController.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/ShellEngine/ShellEngineHelpers.h"
#include "Platform/Metal/MetalStandIn.h"
#include "Platform/ObjC/ObjCRuntime.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

namespace
{
    // Values are handed to Metal as plain numbers, so they must equal Metal's own. The
    // read-write-target usage is a bit sum: shader read 1 + shader write 2 + render target 4 = 7.
    enum : uint32_t
    {
        kTexture2D = 2,
        kTexture2DMultisample = 4,
        kUsageShaderReadWriteTarget = 7,
        kUsageRenderTarget = 4,
        kFormatBGRA8 = 80,
        kFormatBGRA8sRGB = 81,
        kFormatDepth32Float = 252,
        kFormatStencil8 = 253,
    };

    // Stays false until InitRenderingMTL runs; textures made before that get the descriptor's
    // default usage.
    constinit bool s_TextureUsageAvailable = false;

    RenderBufferDesc MetalTargetDesc(const MorvaDisplaySurfaceBase* surface)
    {
        return {(int32_t)surface->targetWidth, (int32_t)surface->targetHeight, 1, surface->sampleCount, true};
    }

    // One sample whatever the surface's sampleCount, because multisampled rendering is resolved
    // before it reaches the screen's texture.
    RenderBufferDesc MetalSystemDesc(const MorvaDisplaySurfaceBase* surface)
    {
        return {(int32_t)surface->systemWidth, (int32_t)surface->systemHeight, 1, 1, true};
    }

    // The layer, the target and the multisampled texture all take their format from here. Metal
    // requires a resolve source and its destination to have the same format, so a change of srgb
    // needs all of them re-created.
    uint32_t ColorFormat(const MorvaDisplaySurfaceMTL* surface)
    {
        return surface->srgb ? kFormatBGRA8sRGB : kFormatBGRA8;
    }

    // Nulling the field after the release matters: null means "not made" throughout the record,
    // and a second destroy then cannot release the same object twice.
    template<class T>
    void Drop(T*& reference)
    {
        objc::Release(reference);
        reference = nullptr;
    }

    // A failed creation is kept as null: nothing reports it.
    mtl::Texture* NewTexture(mtl::Device* device, const mtl::TextureDescriptor& desc)
    {
        return device != nullptr ? device->NewTexture(desc) : nullptr;
    }

    // A 2D texture of the target's size, one level; the usage where descriptors have one.
    mtl::TextureDescriptor TargetDescriptor(const MorvaDisplaySurfaceMTL* surface, uint64_t format, uint32_t usage)
    {
        mtl::TextureDescriptor desc;
        desc.textureType = (mtl::TextureType)kTexture2D;
        desc.width = surface->targetWidth;
        desc.height = surface->targetHeight;
        desc.depth = 1;
        desc.pixelFormat = format;
        desc.arrayLength = 1;
        desc.mipmapLevelCount = 1;
        // The field is written only when the class is known to have the property; otherwise the
        // descriptor keeps its default.
        if (s_TextureUsageAvailable)
            desc.usage = usage;
        return desc;
    }

    // A multisampled descriptor takes 4 samples where the device refuses the count.
    void Multisample(mtl::TextureDescriptor& desc, const MorvaDisplaySurfaceMTL* surface)
    {
        // Colour, depth and stencil all pass through here, so they end up with the same count, as
        // Metal demands of the attachments of one pass. If 8 samples are asked for and refused,
        // all three textures get 4.
        desc.textureType = (mtl::TextureType)kTexture2DMultisample;
        desc.sampleCount = (uint32_t)surface->sampleCount;
        if (!DeviceSupportsSampleCount(surface->device, desc.sampleCount))
            desc.sampleCount = 4;
    }
}

void InitRenderingMTL()
{
    // The flags are copied, changed and stored back whole, so the other two keep their values.
    GlesSurfaceSupport support = GetGlesSurfaceSupport();
    support.supportsMSAA = true;
    SetGlesSurfaceSupport(support);
    // The Metal back end names the class at run time; the registry answers for its properties.
    const objc::ClassRecord* descriptor = objc::ClassNamed("MTLTextureDescriptor");
    s_TextureUsageAvailable = descriptor != nullptr && descriptor->HasProperty("usage");
}

bool MetalTextureUsageAvailable()
{
    return s_TextureUsageAvailable;
}

bool DeviceSupportsSampleCount(mtl::Device* device, uint32_t count)
{
    // The selector is checked first because calling a method the device lacks would raise an
    // error.
    if (device != nullptr && device->RespondsToSelector("supportsTextureSampleCount:"))
        return device->SupportsTextureSampleCount(count);
    return count == 1 || count == 4;
}

// [SECTION] System
void CreateSystemSurfaceMTL(MorvaDisplaySurfaceMTL* surface)
{
    // The texture of a drawable taken earlier may have the old size or format. No new one is made
    // here: StartFrameRenderingMTL fetches it from the next drawable.
    Drop(surface->systemColorTexture);
    const uint32_t format = ColorFormat(surface);
    if (mtl::MetalLayer* layer = surface->layer)
    {
        layer->SetPresentsWithTransaction(false);
        layer->SetDrawsAsynchronously(true);
        layer->SetBackgroundColor(0.0, 0.0, 0.0, 1.0);
        layer->SetDevice(surface->device);
        layer->SetPixelFormat(format);
        // Framebuffer-only drawables could serve only as render attachments; turning this off lets
        // their textures also be read or copied.
        layer->SetFramebufferOnly(false);
        // The layer's drawables have the screen buffer's size.
        layer->SetDrawableSize(surface->systemWidth, surface->systemHeight);
    }
    surface->colorFormat = format;
}

void DestroySystemSurfaceMTL(MorvaDisplaySurfaceMTL* surface)
{
    Drop(surface->systemColorTexture);
}

// [SECTION] Target
void CreateTargetSurfaceMTL(MorvaDisplaySurfaceMTL* surface)
{
    DestroyTargetSurfaceMTL(surface);
    const uint32_t format = ColorFormat(surface);
    // A 1280x720 target on a 2560x1440 screen gets its own texture. With equal sizes and no
    // texture cache, targetColorRT stays null, which later code reads as "render into the
    // drawable".
    if (surface->targetWidth != surface->systemWidth || surface->targetHeight != surface->systemHeight ||
        surface->useCVTextureCache)
    {
        // No Metal texture cache exists here: a cache target falls back to an ordinary texture.
        surface->targetColorRT = NewTexture(surface->device, TargetDescriptor(surface, format, kUsageShaderReadWriteTarget));
        if (surface->targetColorRT != nullptr)
            surface->targetColorRT->SetLabel("targetColorRT");
    }
    // Independent of the test above: a surface may have a multisampled texture and no
    // targetColorRT, and then resolves straight into the drawable. Counts 0 and 1 make nothing
    // here.
    if (surface->sampleCount > 1)
    {
        mtl::TextureDescriptor desc = TargetDescriptor(surface, format, kUsageRenderTarget);
        Multisample(desc, surface);
        surface->targetAAColorRT = NewTexture(surface->device, desc);
        if (surface->targetAAColorRT != nullptr)
            surface->targetAAColorRT->SetLabel("targetAAColorRT");
    }
}

void DestroyTargetSurfaceMTL(MorvaDisplaySurfaceMTL* surface)
{
    Drop(surface->targetColorRT);
    Drop(surface->targetAAColorRT);
}

// [SECTION] Depth
void CreateDepthBufferMTL(MorvaDisplaySurfaceMTL* surface)
{
    DestroyDepthBufferMTL(surface);
    // Depth and stencil are two separate textures of the target's size, so each needs its own pass
    // through this loop.
    for (uint32_t format : {(uint32_t)kFormatDepth32Float, (uint32_t)kFormatStencil8})
    {
        mtl::TextureDescriptor desc = TargetDescriptor(surface, format, kUsageRenderTarget);
        if (surface->sampleCount > 1)
            Multisample(desc, surface);
        (format == kFormatDepth32Float ? surface->depthTexture : surface->stencilTexture) =
            NewTexture(surface->device, desc);
    }
}

void DestroyDepthBufferMTL(MorvaDisplaySurfaceMTL* surface)
{
    Drop(surface->depthTexture);
    Drop(surface->stencilTexture);
}

// [SECTION] Engine buffers
void CreateEngineBuffersMTL(MorvaDisplaySurfaceMTL* surface)
{
    const RenderBufferDesc target = MetalTargetDesc(surface);
    const RenderBufferDesc system = MetalSystemDesc(surface);
    // The multisampled texture is tested first because it must be the one drawn into when both
    // exist, with targetColorRT as its resolve destination. That destination may be null here; the
    // drawable's texture then takes its place each frame.
    if (surface->targetAAColorRT != nullptr)
        surface->engineColorBuffer =
            CreateColorSurfaceMTL(surface->engineColorBuffer, surface->targetAAColorRT, surface->targetColorRT, target);
    else if (surface->targetColorRT != nullptr)
        surface->engineColorBuffer = CreateColorSurfaceMTL(surface->engineColorBuffer, surface->targetColorRT, nullptr, target);
    else
        // Pointed at the drawable's texture each frame.
        surface->engineColorBuffer = CreateStoragelessSurface(surface->engineColorBuffer, true, system);
    // Depth follows the target's size and sample count, not the screen's, since it is used
    // together with the engine's colour buffer.
    surface->engineDepthBuffer =
        CreateDepthSurfaceMTL(surface->engineDepthBuffer, surface->depthTexture, surface->stencilTexture, target);
    surface->systemColorBuffer = CreateStoragelessSurface(surface->systemColorBuffer, true, system);
    surface->systemDepthBuffer = CreateStoragelessSurface(surface->systemDepthBuffer, false, system);
}

void DestroyEngineBuffersMTL(MorvaDisplaySurfaceMTL* surface)
{
    // The loop goes over the addresses of the fields, so the record itself is cleared and a
    // repeated call finds nothing to destroy.
    for (void** handle : {&surface->engineColorBuffer, &surface->systemColorBuffer, &surface->engineDepthBuffer,
                          &surface->systemDepthBuffer})
    {
        if (*handle != nullptr)
            DestroyRenderSurface(*handle);
        *handle = nullptr;
    }
}

// [SECTION] Frames
void StartFrameRenderingMTL(MorvaDisplaySurfaceMTL* surface)
{
    // A layer has a small pool of drawables, and asking for the next can block while old ones are
    // held, so any left from an earlier frame goes first.
    Drop(surface->drawable);
    if (surface->layer == nullptr)
        return;
    // The record must hold its own reference, balanced by the Drop in EndFrameRenderingMTL or at
    // the next start.
    surface->drawable = objc::Retain(surface->layer->NextDrawable());
    if (surface->drawable == nullptr)
        return;  // the frame renders nowhere on this surface
    surface->systemColorTexture = objc::Retain(surface->drawable->GetTexture());
    if (surface->systemColorTexture == nullptr)
    {
        ReleaseSurfaceTargets(surface->engineColorBuffer, surface->engineDepthBuffer);
        return;
    }
    const RenderBufferDesc system = MetalSystemDesc(surface);
    // Needed even when the engine has its own target, because this handle is the destination of
    // the blit in PreparePresentMTL.
    surface->systemColorBuffer = CreateColorSurfaceMTL(surface->systemColorBuffer, surface->systemColorTexture, nullptr, system);
    // With its own target the engine handle stays valid from frame to frame. Without one it must
    // be aimed again, as each drawable may bring a different texture.
    if (surface->targetColorRT == nullptr)
    {
        const bool multisampled = surface->targetAAColorRT != nullptr;
        surface->engineColorBuffer =
            CreateColorSurfaceMTL(surface->engineColorBuffer, multisampled ? surface->targetAAColorRT : surface->systemColorTexture,
                                  multisampled ? surface->systemColorTexture : nullptr, MetalTargetDesc(surface));
    }
}

// Must follow PresentSurfaceMTL, which does nothing once the drawable field is null.
void EndFrameRenderingMTL(MorvaDisplaySurfaceMTL* surface)
{
    Drop(surface->systemColorTexture);
    Drop(surface->drawable);
}

void PreparePresentMTL(MorvaDisplaySurfaceMTL* surface)
{
    // Without a separate target the image is already rendered or resolved into the drawable, so
    // there is nothing to copy.
    if (surface->targetColorRT != nullptr)
        BlitTargetToSystemSurface(surface->engineColorBuffer, surface->systemColorBuffer, surface->systemDepthBuffer);
    MorvaAppController* controller = MorvaAppController::Current();
    RenderPluginDelegate* delegate = controller != nullptr ? controller->renderDelegate() : nullptr;
    // Sent after the blit has been issued, and also when no blit was needed.
    if (delegate != nullptr && delegate->respondsTo(LifeCycleListener::kOnFrameResolved))
        delegate->onFrameResolved();
}

void PresentSurfaceMTL(MorvaDisplaySurfaceMTL* surface)
{
    if (surface->drawable == nullptr)
        return;
    // Going through the frame's command buffer keeps the drawable from being presented before that
    // buffer's rendering is scheduled.
    if (mtl::CommandBuffer* commandBuffer = GetCurrentRenderCommandBuffer())
        commandBuffer->PresentDrawable(surface->drawable);
}
